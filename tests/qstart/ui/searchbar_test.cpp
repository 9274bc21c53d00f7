#include "qstartfixture.h"

#include "page/home.h"
#include "page/homepage/nettest.h"
#include "page/homepage/qstart.h"
#include "page/homepage/searchbar.h"
#include "page/layout/router.h"
#include "tools/controllers/searchbar.h"
#include "tools/controllers/startup.h"

#include <QAction>
#include <QLineEdit>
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
