#include "configpagetest.h"
#include "page/config/filefunc.h"

#include "page/layout/router.h"
#include "testutil.h"
#include "tools/controllers/configcontroller.h"
#include "tools/database/database.h"
#include "tools/paths.h"
#include "tools/registry.h"
#include <QLabel>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class OptionsPageTest : public ConfigPageTest {
protected:
    void TearDown() override
    {
        setFilePicker({});
        HostTest::TearDown();
    }

    // A new start of the program as far as this page is concerned: the record loaded again from the
    // database, the page built anew.
    void restart()
    {
        delete page;
        page = nullptr;
        Registry::clear();
        startPage();
    }

    template <typename T> T* child(const char* name)
    {
        T* found = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Presses the Xshell row's "浏览" and waits for the file dialog (null when none shows).
    QFileDialog* openXshellBrowse()
    {
        QTest::mouseClick(child<QPushButton>("xshellBrowse"), Qt::LeftButton);
        QFileDialog* dialog = nullptr;
        waitUntil([&]() {
            dialog = host->findChild<QFileDialog*>(QStringLiteral("pickFileDialog"));
            return dialog && dialog->isVisible();
        });
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // The names the dialog lists in the folder once it has read at least `count` of them, sorted.
    static QStringList listed(QFileDialog* dialog, const QString& folder, int count)
    {
        dialog->setDirectory(folder);
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QStringList shown;
        waitUntil([&]() {
            shown.clear();
            for (int i = 0; list && i < list->model()->rowCount(list->rootIndex()); ++i) {
                shown << list->model()->index(i, 0, list->rootIndex()).data().toString();
            }
            return shown.size() >= count;
        });
        shown.sort(Qt::CaseInsensitive);
        return shown;
    }

    void saveRecord(const Row& row) { runTask(saveData(Context(), QStringLiteral("configdata"), row)); }

    QTemporaryDir dir;
};

TEST_F(OptionsPageTest, FreshDatabaseShowsNoChoiceAndEmptyPaths)
{
    startPage();
    for (const char* radio : { "termType_putty", "termType_SecureCRT", "termType_Xshell" }) {
        EXPECT_FALSE(child<QRadioButton>(radio)->isChecked()) << radio;
    }
    for (const char* field : { "secureCrtPathField", "xshellPathField" }) {
        EXPECT_EQ(child<QLineEdit>(field)->text(), "");
        EXPECT_EQ(child<QLineEdit>(field)->placeholderText(), "     浏览选择可执行文件");
        EXPECT_TRUE(child<QLineEdit>(field)->isReadOnly());
    }
}

TEST_F(OptionsPageTest, RadioChoiceStoresRowOneAndSurvivesARestart)
{
    startPage();
    andWaitForStore([&]() { QTest::mouseClick(child<QRadioButton>("termType_Xshell"), Qt::LeftButton); });
    const Row row = storedRow();
    EXPECT_EQ(row.value("selectTermType").toString(), "Xshell");
    for (const QString& key : row.keys()) {
        if (key != "id" && key != "selectTermType") {
            EXPECT_TRUE(row.value(key).isNull()) << key.toStdString();
        }
    }

    restart();
    EXPECT_TRUE(child<QRadioButton>("termType_Xshell")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("termType_putty")->isChecked());
    andWaitForStore([&]() { QTest::mouseClick(child<QRadioButton>("termType_putty"), Qt::LeftButton); });
    EXPECT_EQ(storedRow().value("selectTermType").toString(), "putty");
    EXPECT_FALSE(child<QRadioButton>("termType_Xshell")->isChecked());
}

TEST_F(OptionsPageTest, BrowseStoresTheChosenPathAndACancelStoresNull)
{
    saveRecord(
        { { "id", 1 }, { "selectTermType", "SecureCRT" }, { "xshellPath", "/opt/xshell/Xshell.exe" } });
    startPage();
    QString answer = QStringLiteral("/opt/vandyke/SecureCRT.exe");
    setFilePicker([&](QWidget*) { return answer; });

    andWaitForStore([&]() { QTest::mouseClick(child<QPushButton>("secureCrtBrowse"), Qt::LeftButton); });
    EXPECT_EQ(child<QLineEdit>("secureCrtPathField")->text(), "/opt/vandyke/SecureCRT.exe");
    EXPECT_EQ(storedRow().value("secureCRTPath").toString(), "/opt/vandyke/SecureCRT.exe");

    answer = QString();
    andWaitForStore([&]() { QTest::mouseClick(child<QPushButton>("xshellBrowse"), Qt::LeftButton); });
    EXPECT_EQ(child<QLineEdit>("xshellPathField")->text(), "");
    const Row row = storedRow();
    EXPECT_TRUE(row.value("xshellPath").isNull());
    EXPECT_EQ(row.value("secureCRTPath").toString(), "/opt/vandyke/SecureCRT.exe");
    EXPECT_EQ(row.value("selectTermType").toString(), "SecureCRT");
}

TEST_F(OptionsPageTest, ClearButtonStoresAnEmptyTextAndKeepsTheRest)
{
    saveRecord({ { "id", 1 }, { "selectTermType", "Xshell" }, { "secureCRTPath", "/a/SecureCRT.exe" },
        { "xshellPath", "/b/Xshell.exe" } });
    startPage();
    EXPECT_EQ(child<QLineEdit>("secureCrtPathField")->text(), "/a/SecureCRT.exe");
    EXPECT_TRUE(child<QRadioButton>("termType_Xshell")->isChecked());

    andWaitForStore([&]() { child<QAction>("secureCrtClear")->trigger(); });
    EXPECT_EQ(child<QLineEdit>("secureCrtPathField")->text(), "");
    const Row row = storedRow();
    EXPECT_FALSE(row.value("secureCRTPath").isNull());
    EXPECT_EQ(row.value("secureCRTPath").toString(), "");
    EXPECT_EQ(row.value("xshellPath").toString(), "/b/Xshell.exe");
    EXPECT_EQ(row.value("selectTermType").toString(), "Xshell");
}

TEST_F(OptionsPageTest, FileDialogOffersOnlyExecutables)
{
    startPage();
    config->clientForms = Os::Windows;
    QFileDialog* dialog = openXshellBrowse();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList { "可执行文件 (*.exe)" });
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    andWaitForStore([&]() { dialog->reject(); });
    EXPECT_TRUE(storedRow().value("xshellPath").isNull());
}

// The card fits its column at the window's first size and at its smallest: nothing is cut off and
// the column needs no sideways scrolling.
TEST_F(OptionsPageTest, CardFitsItsColumnAtBothWindowSizes)
{
    startPage();
    for (const QSize window : { QSize(1280, 720), QSize(800, 600) }) {
        // The page is the window less its title bar.
        page->resize(window.width(), window.height() - 80);
        QCoreApplication::processEvents();
        auto* column = page->findChild<QScrollArea*>();
        auto* card = page->findChild<QWidget*>(QStringLiteral("outlinedCard"));
        ASSERT_NE(column, nullptr);
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(column->horizontalScrollBar()->isVisible()) << window.width();
        const QRect inColumn(card->mapTo(column->viewport(), QPoint(0, 0)), card->size());
        EXPECT_TRUE(column->viewport()->rect().contains(inColumn)) << window.width();
        for (const char* name : { "secureCrtBrowse", "xshellBrowse" }) {
            auto* button = child<QPushButton>(name);
            EXPECT_TRUE(card->rect().contains(QRect(button->mapTo(card, QPoint(0, 0)), button->size())))
                << name << " at " << window.width();
        }
    }
}

// Windows names ignore case: the ".exe" filter lists "PUTTY.EXE" as well, and nothing else.
TEST_F(OptionsPageTest, FileDialogListsExecutablesWhateverTheirCase)
{
    QTemporaryDir folder;
    for (const char* name : { "PUTTY.EXE", "WinSCP.exe", "Xshell.Exe", "readme.txt", "putty.exe.log" }) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    startPage();
    config->clientForms = Os::Windows;
    QFileDialog* dialog = openXshellBrowse();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(listed(dialog, folder.path(), 3), (QStringList { "PUTTY.EXE", "WinSCP.exe", "Xshell.Exe" }));
    andWaitForStore([&]() { dialog->reject(); });
}

// The Windows form: Xshell is a choice like the others, and the chooser has the ".exe" filter (what it
// lists: FileDialogListsExecutablesWhateverTheirCase).
TEST_F(OptionsPageTest, WindowsChooserTakesExeFilesAndXshellIsNotMarked)
{
    startPage(Os::Windows);
    EXPECT_EQ(child<QRadioButton>("termType_Xshell")->text(), "Xshell");
    QFileDialog* dialog = openXshellBrowse();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList { "可执行文件 (*.exe)" });
    andWaitForStore([&]() { dialog->reject(); });
}

#ifndef Q_OS_WIN
// On Linux the chooser has no ".exe" filter: it lists the files that may be run (POSIX rights), and
// the Xshell choice says it is for Windows only.
TEST_F(OptionsPageTest, LinuxChooserListsRunnableFilesAndXshellIsMarkedWindowsOnly)
{
    QTemporaryDir folder;
    for (const char* name : { "putty", "SecureCRT", "readme.txt", "putty.exe" }) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (QByteArray(name) != "readme.txt" && QByteArray(name) != "putty.exe") {
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
    }
    startPage();
    ASSERT_EQ(config->clientForms, Os::Linux);
    EXPECT_EQ(child<QRadioButton>("termType_Xshell")->text(), "Xshell (仅 Windows)");
    QFileDialog* dialog = openXshellBrowse();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->nameFilters().join(' ').contains(".exe"));
    EXPECT_EQ(listed(dialog, folder.path(), 2), (QStringList { "putty", "SecureCRT" }));
    andWaitForStore([&]() { dialog->reject(); });
}
#endif
