#include "page/app.h"
#include "page/homepage/netcardinfo.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/router.h"
#include "page/layout/textpieces.h"
#include "page/route.h"
#include "page/tab.h"
#include "programstate.h"
#include "programtheme.h"
#include "testutil.h"
#include "theme/themedata.h"
#include "theme/themestyle.h"
#include "tools/database/database.h"
#include "tools/registry.h"
#include "tools/tasks.h"
#include "tools/signalwait.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "tools/controllers/configcontroller.h"
#include "toplayer.h"

#include <gtest/gtest.h>

namespace {

QCoro::Task<QString> finishedWith(QString text)
{
    co_return text;
}

QCoro::Task<QString> failsWith(QString reason)
{
    throw std::runtime_error(reason.toStdString());
    co_return QString();
}

// Ends after the delay; *ended says that it has.
QCoro::Task<QString> afterDelay(QString text, int ms, bool* ended = nullptr)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await signalEmitted(&timer, &QTimer::timeout);
    if (ended) {
        *ended = true;
    }
    co_return text;
}

QLabel* topDialogText()
{
    return onTopLayer<QLabel>(QStringLiteral("dialogText"));
}

} // namespace

class DialogTest : public VarnekTest {
protected:
    void SetUp() override
    {
        host.resize(1280, 720);
        host.show();
        Router::instance().setHost(&host);
    }
    QWidget host;
};

TEST_F(DialogTest, ErrorAndInformationTexts)
{
    showErrDialog(&host, "请选择包含元素");
    ASSERT_NE(topDialogText(), nullptr);
    EXPECT_EQ(topDialogText()->text(), "发生错误: 请选择包含元素");
    EXPECT_TRUE(topDialogText()->textInteractionFlags() & Qt::TextSelectableByMouse);
    updateDialog(&host, "发现新版本:V0.38");
    EXPECT_EQ(topDialogText()->text(), "发现新版本:V0.38");
    EXPECT_EQ(Router::instance().depth(), 2);
    // Stacked dialogs close topmost first.
    Router::instance().back();
    EXPECT_EQ(topDialogText()->text(), "发生错误: 请选择包含元素");
}

TEST_F(DialogTest, CommandResultFollowsTheOperation)
{
    showDialogFuture(&host, finishedWith("done"));
    EXPECT_EQ(topDialogText()->text(), "done");

    showDialogFuture(&host, failsWith("boom"));
    EXPECT_EQ(topDialogText()->text(), "发生错误: boom");

    showDialogFuture(&host, afterDelay("later", 50));
    QPointer<QLabel> pending = topDialogText();
    EXPECT_EQ(pending->text(), "执行中，等待结果.......");
    ASSERT_TRUE(waitUntil([&]() { return pending && pending->text() == "later"; }));
}

TEST_F(DialogTest, ClosingDoesNotWaitForTheOperation)
{
    bool ended = false;
    showDialogFuture(&host, afterDelay("dropped", 50, &ended));
    Router::instance().back();
    EXPECT_EQ(Router::instance().depth(), 0);
    // The operation's end, once the dialog has gone, opens nothing.
    ASSERT_TRUE(waitUntil([&]() { return ended; }));
    drainEvents();
    EXPECT_EQ(Router::instance().depth(), 0);
}

TEST_F(DialogTest, ClickOnBarrierClosesLikeOk)
{
    showErrDialog(&host, "x");
    Layer* layer = Router::instance().top();
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Router::instance().depth(), 0);

    showErrDialog(&host, "y");
    QTest::mouseClick(Router::instance().top()->findChild<QPushButton*>("dialogOk"), Qt::LeftButton);
    EXPECT_EQ(Router::instance().depth(), 0);
    // With nothing over the main page, back() does nothing.
    Router::instance().back();
    EXPECT_EQ(Router::instance().depth(), 0);
}

// While a dialog is open the keyboard stays on it, as the mouse does; closing it gives the focus back.
TEST_F(DialogTest, KeyboardStaysOnTheTopmostLayer)
{
    auto* below = new QLineEdit(&host);
    below->show();
    host.activateWindow();
    below->setFocus();
    ASSERT_TRUE(waitUntil([&]() { return below->hasFocus(); }));

    confirmDeleteDialog(&host, [](DialogLayer*) {});
    Layer* dialog = Router::instance().top();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(below->hasFocus());
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        EXPECT_TRUE(
            dialog->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == dialog)
            << i;
    }
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    EXPECT_EQ(below->text(), "");

    Router::instance().back();
    EXPECT_TRUE(below->hasFocus());
}

TEST_F(DialogTest, DeleteConfirmation)
{
    int confirmed = 0;
    confirmDeleteDialog(&host, [&](DialogLayer*) { ++confirmed; });
    QTest::mouseClick(Router::instance().top()->findChild<QPushButton*>("confirmCancel"), Qt::LeftButton);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(Router::instance().depth(), 0);

    // The confirm action is handed its own dialog: work that ends later closes that one, even when
    // another dialog (a message, say) has been laid over it meanwhile.
    QPointer<DialogLayer> confirmation;
    confirmDeleteDialog(&host, [&](DialogLayer* dialog) {
        ++confirmed;
        confirmation = dialog;
    });
    Layer* shown = Router::instance().top();
    QTest::mouseClick(shown->findChild<QPushButton*>("confirmOk"), Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    ASSERT_EQ(confirmation, shown);
    EXPECT_EQ(Router::instance().depth(), 1) << "the confirm action closes the dialog itself";
    showErrDialog(&host, "over the confirmation");
    confirmation->dismiss();
    ASSERT_EQ(Router::instance().depth(), 1);
    EXPECT_EQ(topDialogText()->text(), "发生错误: over the confirmation");
}

// close(layer) takes that layer out wherever it stands; the others stay in their order.
TEST_F(DialogTest, CloseTakesOutTheGivenLayer)
{
    showErrDialog(&host, "first");
    QPointer<Layer> first = Router::instance().top();
    showErrDialog(&host, "second");
    QPointer<Layer> second = Router::instance().top();
    showErrDialog(&host, "third");
    QSignalSpy closed(first.data(), &Layer::closed);

    Router::instance().close(first);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Router::instance().depth(), 2);
    EXPECT_EQ(topDialogText()->text(), "发生错误: third");
    Router::instance().back();
    EXPECT_EQ(Router::instance().top(), second.data());

    // A layer closed once is not closed again, and closing nothing does nothing.
    Router::instance().close(first);
    Router::instance().close(nullptr);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Router::instance().depth(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a closed layer is deleted";
}

// The focus a layer gives back when it closes is not lost with a layer under it that closed first.
TEST_F(DialogTest, FocusGoesBackPastALayerClosedUnderneath)
{
    auto* below = new QLineEdit(&host);
    below->show();
    host.activateWindow();
    below->setFocus();
    ASSERT_TRUE(waitUntil([&]() { return below->hasFocus(); }));

    auto* lower = new DialogLayer;
    auto* field = new QLineEdit(lower->frame());
    lower->open();
    field->setFocus();
    auto* upper = new DialogLayer;
    upper->open();
    lower->dismiss();
    EXPECT_EQ(Router::instance().top(), upper);
    upper->dismiss();
    EXPECT_EQ(Router::instance().depth(), 0);
    EXPECT_TRUE(below->hasFocus());
}

// A dialog of its own built on the shared layer: content in its frame, closed by a click on the
// barrier unless it rejects otherwise.
TEST_F(DialogTest, OwnDialogOnTheSharedLayer)
{
    class KeepOpen : public DialogLayer {
    public:
        int rejected = 0;

    protected:
        void reject() override { ++rejected; }
    };
    auto* plain = new DialogLayer;
    auto* button = new QPushButton("inside", plain->frame());
    plain->open();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Router::instance().depth(), 1) << "a click inside the frame keeps it";
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Router::instance().depth(), 0);

    auto* kept = new KeepOpen;
    kept->open();
    QTest::mouseClick(kept, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(kept->rejected, 1);
    EXPECT_EQ(Router::instance().top(), kept);
}

TEST_F(DialogTest, PushedPageCompletesWhenClosed)
{
    QVariant seen;
    Router::instance().registerPage("/sample", [&](const QVariant& argument) {
        seen = argument;
        return new QLabel("page");
    });
    bool done = false;
    auto opener = [](bool* flag) -> QCoro::Task<void> {
        auto push = Router::instance().push("/sample", QVariant(42));
        co_await std::move(push);
        *flag = true;
    };
    auto task = opener(&done);
    EXPECT_EQ(seen.toInt(), 42);
    EXPECT_EQ(Router::instance().depth(), 1);
    EXPECT_FALSE(done);
    showErrDialog(&host, "over the page");
    Router::instance().back();
    EXPECT_FALSE(done);
    Router::instance().back();
    EXPECT_TRUE(waitUntil([&]() { return done; }));

    // Closed by close() under a dialog, the page completes too, and the dialog stays.
    done = false;
    auto again = opener(&done);
    Layer* page = Router::instance().top();
    showErrDialog(&host, "over the page");
    Router::instance().close(page);
    EXPECT_TRUE(waitUntil([&]() { return done; }));
    EXPECT_EQ(topDialogText()->text(), "发生错误: over the page");
}

// A fixed text is measured in the label's font, and again when the font changes.
TEST(TextLabelTest, SizeFollowsTheTextAndTheFont)
{
    TextLabel label(QStringLiteral("网卡信息 Varnek"));
    QFont font = label.font();
    font.setPixelSize(14);
    label.setFont(font);
    const QSize small = label.sizeHint();
    EXPECT_GE(small.width(), QFontMetrics(font).horizontalAdvance(label.text()));
    EXPECT_GE(small.height(), QFontMetrics(font).height());
    font.setPixelSize(28);
    label.setFont(font);
    EXPECT_GE(label.sizeHint().width(), 2 * small.width() - 2);
    EXPECT_EQ(label.accessibleName(), label.text());
}

// A fixed text standing in a layout is measured in its owner's font and drawn by the owner.
TEST(TextLabelTest, TextItemIsMeasuredAndDrawnByItsOwner)
{
    QWidget owner;
    QFont font = owner.font();
    font.setPixelSize(14);
    owner.setFont(font);
    auto* row = new QHBoxLayout(&owner);
    auto* natural = new TextItem(&owner, QStringLiteral("设备名称:"));
    auto* fixed = new TextItem(&owner, QStringLiteral("IP地址:"), 80);
    row->addItem(natural);
    row->addItem(fixed);
    EXPECT_GE(natural->sizeHint().width(), QFontMetrics(font).horizontalAdvance(natural->text()));
    EXPECT_EQ(fixed->sizeHint().width(), 80);
    owner.resize(300, 40);
    row->activate();
    QImage image(owner.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    natural->draw(painter);
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = natural->geometry().left(); x <= natural->geometry().right(); ++x) {
            inked += image.pixel(x, y) != qRgb(255, 255, 255);
        }
    }
    EXPECT_GT(inked, 20);
}

TEST(FullWidthTrackShapeTest, SpansTheWholeBox)
{
    const QRectF rect
        = FullWidthTrackShape::getPreferredRect(QRectF(0, 0, 300, 40), 4, QPointF(10, 20), false, true);
    EXPECT_EQ(rect, QRectF(10, 20 + 18, 300, 4));
}

// The main window in the test's working directory, which its start-up takes as the program's.
class WindowTest : public VarnekTest {
protected:
    void TearDown() override { window.reset(); }
    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowTest, SizeRulesAndWindowButtons)
{
    window = std::make_unique<MainWindow>();
    window->showMaximized();
    window->prepare();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->size(), QSize(1280, 720));
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    window->resize(300, 200);
    EXPECT_EQ(window->size(), QSize(800, 600));

    auto* maximize = window->findChild<QWidget*>("maximizeButton");
    ASSERT_NE(maximize, nullptr);
    QTest::mouseClick(maximize, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&]() { return window->isMaximized(); }));
    QTest::mouseClick(maximize, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&]() { return !window->isMaximized(); }));

    const QRect before = window->geometry();
    QTest::mouseDClick(window->tabPage()->titleBar(), Qt::LeftButton, {}, QPoint(400, 20));
    drainEvents();
    EXPECT_EQ(window->geometry(), before);
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(WindowTest, SixTabsAndStartUpWork)
{
    window = std::make_unique<MainWindow>();
    window->prepare();
    QTabBar* tabs = window->tabPage()->tabController();
    ASSERT_EQ(tabs->count(), 6);
    const QStringList texts { "快速开始", "远程工具", "检测工具", "小工具", "选项", "关于" };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tabs->tabText(i), texts[i]);
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(window->tabPage()->titleBar()->height(), 80);
    // The page's start-up made the database under the working directory.
    EXPECT_TRUE(waitUntil([&]() { return QFile::exists(workDir() + "/database/database.db"); }));
    EXPECT_NE(Registry::tryFind<ConfigController>("config"), nullptr);
}

// Under the program's theme every tab is measured in the font the style sheet gives it, so that the
// six tabs fit the 1280 wide window at their natural widths.
TEST_F(WindowTest, TabsFitAtTheirStyledWidths)
{
    const ProgramTheme theme;
    window = std::make_unique<MainWindow>();
    window->prepare();
    QTabBar* tabs = window->tabPage()->tabController();
    const QFontMetrics tabFont(themeFont(tabTextSize));
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_GT(tabs->tabRect(i).width(), tabFont.horizontalAdvance(tabs->tabText(i)) + 18) << i;
        EXPECT_LE(tabs->tabRect(i).right(), tabs->width()) << i;
    }
    for (QToolButton* scroll : tabs->findChildren<QToolButton*>()) {
        EXPECT_FALSE(scroll->isVisible());
    }
    window.reset();
}

// Under the program's theme every tab, page and dialog is drawn by the theme's own style: no style
// sheet is set on the application or on any widget.
TEST_F(WindowTest, NoStyleSheetAnywhere)
{
    const ProgramTheme theme;
    registerRoutes();
    window = std::make_unique<MainWindow>();
    window->prepare();
    for (int tab = 0; tab < TabPage::tabCount; ++tab) {
        window->tabPage()->tabController()->setCurrentIndex(tab);
        drainEvents();
    }
    startDetached(Router::instance().push(QStringLiteral("/todoedit"), QVariant()), "note page");
    confirmDeleteDialog(window->tabPage(), [](DialogLayer*) {});
    ASSERT_EQ(Router::instance().depth(), 2);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.append(window.get());
    for (QWidget* w : widgets) {
        EXPECT_TRUE(w->styleSheet().isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
        EXPECT_NE(qobject_cast<ThemeStyle*>(w->style()), nullptr) << w->metaObject()->className();
    }
    Router::instance().reset();
    window.reset();
}

TEST_F(WindowTest, HiddenTabKeepsItsState)
{
    window = std::make_unique<MainWindow>();
    window->prepare();
    QStackedWidget* body = window->tabPage()->body();
    auto* first = qobject_cast<KeepAliveWrapper*>(body->widget(0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->child(), nullptr);
    auto* edit = new QLineEdit(first->child());
    edit->show();
    QTest::keyClicks(edit, "typed text");
    QWidget* child = first->child();

    QTabBar* tabs = window->tabPage()->tabController();
    tabs->setCurrentIndex(5);
    EXPECT_EQ(body->currentIndex(), 5);
    EXPECT_NE(qobject_cast<KeepAliveWrapper*>(body->widget(5))->child(), nullptr);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(first->child(), child);
    EXPECT_EQ(edit->text(), "typed text");
    // Pages of tabs never shown are not built yet.
    EXPECT_EQ(qobject_cast<KeepAliveWrapper*>(body->widget(2))->child(), nullptr);
}

// The first five tabs stand in two equal columns also in the smallest window, where the panels are
// wider than the space: what does not fit scrolls or is cut, it never widens one column.
TEST_F(WindowTest, TwoColumnTabsStayEqualInTheSmallestWindow)
{
    const ProgramTheme theme;
    window = std::make_unique<MainWindow>();
    window->prepare();
    window->resize(MainWindow::minimumWindowSize);
    QTabBar* tabs = window->tabPage()->tabController();
    QStackedWidget* body = window->tabPage()->body();
    for (int index = 0; index < 5; ++index) {
        tabs->setCurrentIndex(index);
        drainEvents();
        QWidget* page = qobject_cast<KeepAliveWrapper*>(body->widget(index))->child();
        ASSERT_NE(page, nullptr) << index;
        auto* columns = qobject_cast<QHBoxLayout*>(page->layout());
        ASSERT_NE(columns, nullptr) << index;
        ASSERT_EQ(columns->count(), 2) << index;
        const int left = columns->itemAt(0)->geometry().width();
        const int right = columns->itemAt(1)->geometry().width();
        EXPECT_GT(left, 300) << index;
        EXPECT_LE(std::abs(left - right), 1) << index << ": " << left << " against " << right;
    }
    window.reset();
}

// Quitting closes the window, lets the database work end and lets every controller go while the
// application object is still there.
TEST_F(WindowTest, QuitEndsTheProgramsWork)
{
    auto app = std::make_unique<MyApp>();
    QPointer<ConfigController> config = Registry::find<ConfigController>(ConfigController::tag);
    QPointer<MainWindow> shown = app->window();
    app.reset();
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(config, nullptr);
    EXPECT_EQ(Registry::tryFind<ConfigController>(ConfigController::tag), nullptr);
}

// The notes card under the card panel is no wider than that panel, and both start at one edge.
TEST_F(WindowTest, NotesCardAsWideAsTheCardPanel)
{
    window = std::make_unique<MainWindow>();
    window->prepare();
    auto* cards = window->findChild<NetCardinfoWindow*>();
    auto* notes = window->findChild<QAbstractScrollArea*>(QStringLiteral("todoScroll"));
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(notes, nullptr);
    // Once the notes are read, the list is shown.
    ASSERT_TRUE(waitUntil([&]() { return notes->isVisible(); }));
    QCoreApplication::processEvents();
    QWidget* card = notes->parentWidget();
    const QRect panel(cards->mapTo(window.get(), QPoint(0, 0)), cards->size());
    const QRect list(card->mapTo(window.get(), QPoint(0, 0)), card->size());
    EXPECT_EQ(list.left(), panel.left());
    EXPECT_EQ(list.width(), panel.width());
}
