#include "configpagetest.h"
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

class ScanLogOptionTest : public ConfigPageTest {
protected:
    void TearDown() override
    {
        setFolderPicker({});
        HostTest::TearDown();
    }
    QLineEdit* field() { return page->findChild<QLineEdit*>(QStringLiteral("scanLogPathField")); }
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
