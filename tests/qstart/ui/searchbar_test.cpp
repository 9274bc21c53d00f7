#include "qstartfixture.h"

#include "page/home.h"
#include "page/homepage/nettest.h"
#include "page/homepage/qstart.h"
#include "page/homepage/searchbar.h"
#include "page/layout/router.h"
#include "tools/controllers/commandhistory.h"
#include "tools/controllers/searchbar.h"
#include "tools/controllers/startup.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

QCoro::Task<void> done()
{
    co_return;
}

} // namespace

class SearchBarPanelTest : public QstartTest {
protected:
    void SetUp() override
    {
        QstartTest::SetUp();
        host = new QWidget;
        host->resize(1280, 720);
        Router::instance().setHost(host);
        // The search page as a blank page that keeps its argument.
        Router::instance().registerPage("/searchpage", [this](const QVariant& text) -> QWidget* {
            searched << text.toString();
            return new QWidget;
        });
        barLaunchers().start = [this](Context, QString path, QString) {
            started << path;
            return done();
        };
    }
    void TearDown() override { delete host; }

    QWidget* host = nullptr;
    QStringList searched;
    QStringList started;
};

TEST_F(SearchBarPanelTest, EnterRunsTheTextAndKeepsIt)
{
    auto* layout = new QVBoxLayout(host);
    layout->addWidget(new SearcBar(host));
    host->show();
    auto* field = host->findChild<QLineEdit*>("searchBarField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->width(), 590);
    EXPECT_EQ(field->placeholderText(), "快速命令");

    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(searched.isEmpty());

    controller->entries = { Row { { "path", "C:\\web.exe" }, { "back1", "web" } } };
    QTest::keyClicks(field, "qs web");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(started, QStringList { "C:\\web.exe" });
    EXPECT_EQ(field->text(), "qs web");
    EXPECT_TRUE(searched.isEmpty());

    field->findChild<QAction*>("searchBarClear")->trigger();
    EXPECT_EQ(field->text(), "");
    QTest::keyClicks(field, "notepad");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !searched.isEmpty(); }));
    EXPECT_EQ(searched, QStringList { "notepad" });
    EXPECT_EQ(field->text(), "notepad");
}

TEST_F(SearchBarPanelTest, QuickStartTabPlacesBarAndList)
{
    registerControllers();
    auto* layout = new QVBoxLayout(host);
    auto* home = new HomePage(host);
    layout->addWidget(home);
    host->show();
    const auto* bar = home->findChild<SearcBar*>();
    const auto* test = home->findChild<NetTestWindow*>();
    const auto* list = home->findChild<QstartWindow*>();
    ASSERT_TRUE(bar && test && list);
    // The bar tops the left column; the list stands under the test panel on the right, inside the
    // 1280 wide window.
    EXPECT_LT(bar->mapTo(home, QPoint()).x(), home->width() / 2);
    EXPECT_LT(bar->mapTo(home, QPoint()).y(), 40);
    EXPECT_GT(test->mapTo(home, QPoint()).x(), home->width() / 2 - 10);
    EXPECT_EQ(list->mapTo(home, QPoint()).x(), test->mapTo(home, QPoint()).x());
    EXPECT_GT(list->mapTo(home, QPoint()).y(), test->mapTo(home, QPoint()).y() + test->height() - 1);
    EXPECT_LE(list->mapTo(home, QPoint()).x() + list->width(), home->width());
}

TEST_F(SearchBarPanelTest, ListUnderTheBarOffersQuickCommandsAndRecentLines)
{
    auto* layout = new QVBoxLayout(host);
    layout->addWidget(new SearcBar(host));
    layout->addStretch();
    host->show();
    auto* field = host->findChild<QLineEdit*>("searchBarField");
    // Nothing is made before the user types.
    EXPECT_EQ(host->findChild<QListWidget*>("searchBarOffers"), nullptr);
    addStored("Web", "C:\\web.exe", "web");
    addStored("Wiki", "C:\\wiki.exe", "wiki");
    // Kept by an earlier run: read when the first key is typed, and offered then.
    runTask(appendCommandHistory("cmd ping 127.0.0.1", CommandHistory::keep));

    auto offers = [&]() {
        auto* list = host->findChild<QListWidget*>("searchBarOffers");
        QStringList texts;
        for (int row = 0; list && list->isVisible() && row < list->count(); ++row) {
            texts << list->item(row)->text();
        }
        return texts;
    };
    QTest::keyClicks(field, "c");
    ASSERT_TRUE(waitUntil([&] { return offers() == QStringList { "cmd ping 127.0.0.1" }; }));
    field->clear();
    QTest::keyClicks(field, "qs w");
    EXPECT_EQ(offers(), QStringList({ "qs web", "qs wiki" }));
    // Down, Down, Up chooses the first; Enter puts it into the field and runs nothing.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "qs web");
    EXPECT_EQ(offers(), QStringList());
    EXPECT_TRUE(started.isEmpty());
    // Enter with nothing chosen runs the text as it stands.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(started, QStringList { "C:\\web.exe" });

    // A recent line, taken with Tab; Esc closes the list and keeps the text.
    field->clear();
    QTest::keyClicks(field, "cmd p");
    EXPECT_EQ(offers(), QStringList { "cmd ping 127.0.0.1" });
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->text(), "cmd ping 127.0.0.1");
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "0");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(offers(), QStringList()); // the line itself is no offer
    field->clear();
    QTest::keyClicks(field, "q");
    EXPECT_FALSE(offers().isEmpty());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(offers(), QStringList());
    EXPECT_EQ(field->text(), "q");
    // The line run was kept, newest first.
    EXPECT_EQ(Registry::find<CommandHistory>(CommandHistory::tag)->lines.value(0), "qs web");
}
