// The window from the keyboard, over the screen tests' seeded working directory: focus marks, Tab
// order, Esc, the tab and command-bar keys, accessible names and the window's icon.

#include "screens.h"

#include "page/layout/router.h"
#include "page/tab.h"
#include "programstate.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Keyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { screens::prepareApplication(*qApp); }
    void SetUp() override
    {
        scene = std::make_unique<screens::Scene>(QSize(1280, 720));
        scene->window->activateWindow();
        ASSERT_TRUE(waitUntil([this]() { return QApplication::activeWindow() == scene->window.get(); }));
    }
    void TearDown() override { scene.reset(); }

    QWidget* page(int tab) const { return scene->window->tabPage()->body()->widget(tab); }

    // The widgets Tab stops at on a tab page, in the order Tab visits them from its first one.
    QList<QWidget*> tabStops(int tab)
    {
        scene->chooseTab(tab);
        drainEvents();
        QWidget* root = page(tab);
        QList<QWidget*> stops;
        QWidget* first = nullptr;
        for (QWidget* w = root->nextInFocusChain(); w != root; w = w->nextInFocusChain()) {
            if (root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(root)
                && w->isEnabled()) {
                first = w;
                break;
            }
        }
        if (!first) {
            return stops;
        }
        first->setFocus(Qt::TabFocusReason);
        for (QWidget* at = QApplication::focusWidget(); at && root->isAncestorOf(at) && !stops.contains(at);
             at = QApplication::focusWidget()) {
            stops << at;
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return stops;
    }

    // The window's pixels around a widget (a focus frame stands just outside it), scrolled into view.
    QImage around(QWidget* widget)
    {
        for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(widget, 8, 8);
            }
        }
        drainEvents();
        const QRect rect(widget->mapTo(scene->window.get(), QPoint(-3, -3)), widget->size() + QSize(6, 6));
        return scene->window->grab(rect).toImage();
    }

    std::unique_ptr<screens::Scene> scene;
};

// The panel a widget belongs to: its outermost ancestor that stands in a scrolling column, or else
// the page's own child.
QWidget* panelOf(QWidget* widget, QWidget* page)
{
    QWidget* inColumn = nullptr;
    QWidget* onPage = widget;
    for (QWidget* w = widget; w && w != page; w = w->parentWidget()) {
        QWidget* content = w->parentWidget();
        QWidget* viewport = content ? content->parentWidget() : nullptr;
        if (viewport && qobject_cast<QScrollArea*>(viewport->parentWidget())) {
            inColumn = w;
        }
        if (content == page) {
            onPage = w;
        }
    }
    return inColumn ? inColumn : onPage;
}

} // namespace

// Every control Tab stops at shows that it has the focus.
TEST_F(Keyboard, EveryTabStopShowsAFocusMark)
{
    for (int tab = 0; tab < TabPage::tabCount; ++tab) {
        const QList<QWidget*> stops = tabStops(tab);
        EXPECT_FALSE(stops.isEmpty()) << "tab " << tab;
        for (QWidget* stop : stops) {
            stop->setFocus(Qt::TabFocusReason);
            const QImage focused = around(stop);
            scene->window->tabPage()->tabController()->setFocus(Qt::TabFocusReason);
            const QImage unfocused = around(stop);
            const screens::Comparison difference = screens::compare(focused, unfocused);
            EXPECT_GT(difference.differingPixels, 20)
                << "tab " << tab << ": " << stop->metaObject()->className() << " "
                << stop->objectName().toStdString() << " shows no focus mark";
        }
    }
}

// Tab goes through a panel row by row, left to right in a row; a panel of two columns side by side goes
// on at the top of its right one. It never zig-zags back to the left and up.
TEST_F(Keyboard, TabGoesThroughEachPanelRowByRow)
{
    for (int tab = 0; tab < TabPage::tabCount; ++tab) {
        const QList<QWidget*> stops = tabStops(tab);
        for (qsizetype i = 1; i < stops.size(); ++i) {
            QWidget* a = stops[i - 1];
            QWidget* b = stops[i];
            if (panelOf(a, page(tab)) != panelOf(b, page(tab))) {
                continue;
            }
            const QRect ra(a->mapTo(page(tab), QPoint()), a->size());
            const QRect rb(b->mapTo(page(tab), QPoint()), b->size());
            const bool sameRow = std::abs(ra.center().y() - rb.center().y()) <= 8;
            const bool onward = sameRow ? rb.left() > ra.left()
                                        : rb.center().y() > ra.center().y() || rb.left() > ra.right();
            EXPECT_TRUE(onward) << "tab " << tab << ": " << a->objectName().toStdString() << " then "
                                << b->objectName().toStdString();
        }
    }
}

// Esc does what a click beside a dialog does, and leaves a page the way its back button does.
TEST_F(Keyboard, EscapeClosesTheTopmostDialogOrPage)
{
    Router& router = Router::instance();
    const auto escape = []() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    scene->apply(QStringLiteral("dialog-confirm-delete"));
    ASSERT_EQ(router.depth(), 1);
    escape();
    EXPECT_EQ(router.depth(), 0);

    // An edit dialog stays: a click beside it does not close it either.
    scene->apply(QStringLiteral("dialog-qstart-edit"));
    ASSERT_EQ(router.depth(), 1);
    escape();
    EXPECT_EQ(router.depth(), 1);
    router.back();

    // Over the note page, the link dialog goes first, then the page itself (saving, as its back button).
    scene->apply(QStringLiteral("dialog-link"));
    ASSERT_EQ(router.depth(), 2);
    escape();
    EXPECT_EQ(router.depth(), 1);
    escape();
    EXPECT_TRUE(waitUntil([&]() { return router.depth() == 0; }));

    scene->apply(QStringLiteral("page-search"));
    ASSERT_EQ(router.depth(), 1);
    escape();
    EXPECT_EQ(router.depth(), 0);
}

// Ctrl+1 to Ctrl+6 choose the tabs and Ctrl+L goes to the command bar, on the main page only.
TEST_F(Keyboard, TabAndCommandBarKeys)
{
    QTabBar* tabs = scene->window->tabPage()->tabController();
    for (int tab = TabPage::tabCount - 1; tab >= 0; --tab) {
        QTest::keyClick(scene->window.get(), Qt::Key(Qt::Key_1 + tab), Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), tab);
    }
    QTest::keyClick(scene->window.get(), Qt::Key_4, Qt::ControlModifier);
    QTest::keyClick(scene->window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("searchBarField"));

    scene->apply(QStringLiteral("dialog-error"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// Icon-only buttons are named by their tool tips; the window carries the program's icon.
TEST_F(Keyboard, IconButtonsHaveNamesAndTheWindowItsIcon)
{
    for (int tab = 0; tab < TabPage::tabCount; ++tab) {
        scene->chooseTab(tab);
    }
    scene->apply(QStringLiteral("page-note-editor"));
    drainEvents();
    for (QAbstractButton* button : scene->window->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty() && button->isVisibleTo(scene->window.get())) {
            EXPECT_FALSE(button->accessibleName().isEmpty())
                << button->metaObject()->className() << " " << button->objectName().toStdString();
        }
    }
    EXPECT_FALSE(scene->window->windowIcon().isNull());
    EXPECT_GE(scene->window->windowIcon().availableSizes().size(), 3);
}
