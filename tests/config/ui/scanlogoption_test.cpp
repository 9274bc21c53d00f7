#include "hosttest.h"
#include "page/config.h"
#include "page/config/filefunc.h"
#include "testutil.h"
#include "tools/controllers/configcontroller.h"
#include "tools/database/database.h"
#include "tools/registry.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

class ScanLogOptionTest : public HostTest {
protected:
    void TearDown() override
    {
        setFolderPicker({});
        HostTest::TearDown();
    }
    void startPage()
    {
        config = Registry::put<ConfigController>(ConfigController::tag);
        runTask(config->initConfigData());
        page = new ConfigPage(config, host.get());
        page->resize(1280, 640);
        page->show();
    }
    void andWaitForStore(const std::function<void()>& action)
    {
        QSignalSpy updates(config, &Controller::updated);
        action();
        ASSERT_TRUE(waitUntil([&]() { return updates.count() > 0; })) << "nothing stored";
    }
    Row storedRow() { return runTask(queryDataFromTableWhere(QVariantList { 1 })); }
    QLineEdit* field() { return page->findChild<QLineEdit*>(QStringLiteral("scanLogPathField")); }

    ConfigController* config = nullptr;
    ConfigPage* page = nullptr;
};

TEST_F(ScanLogOptionTest, ChosenFolderIsStoredACancelKeepsItAndClearStoresNone)
{
    runTask(saveData(
        Context(), QStringLiteral("configdata"), Row { { "id", 1 }, { "selectTermType", "putty" } }));
    startPage();
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->text(), "");

    QString answer = QStringLiteral("/srv/scans");
    setFolderPicker([&](QWidget*) { return answer; });
    andWaitForStore(
        [&]() { QTest::mouseClick(page->findChild<QPushButton*>("scanLogBrowse"), Qt::LeftButton); });
    EXPECT_EQ(field()->text(), "/srv/scans");
    EXPECT_EQ(storedRow().value("scanLogPath").toString(), "/srv/scans");
    EXPECT_EQ(storedRow().value("selectTermType").toString(), "putty");

    answer = QString();
    QTest::mouseClick(page->findChild<QPushButton*>("scanLogBrowse"), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(field()->text(), "/srv/scans");
    EXPECT_EQ(storedRow().value("scanLogPath").toString(), "/srv/scans");

    andWaitForStore([&]() { page->findChild<QAction*>("scanLogClear")->trigger(); });
    EXPECT_EQ(field()->text(), "");
    EXPECT_EQ(storedRow().value("scanLogPath").toString(), "");
}
