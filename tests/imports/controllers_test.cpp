// Imports and the favourites file through the controllers, over a real database.

#include "programstate.h"
#include "testutil.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/database/database.h"
#include "tools/imports/puttysessions.h"
#include "tools/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class ImportTest : public VarnekTest {
protected:
    void SetUp() override { startDatabase(); }
    QList<Row> rows(const char* table) { return runTask(queryallDataFromTable(table)); }
};

TEST_F(ImportTest, SshHostsAreAddedOnceWithoutPasswords)
{
    auto* controller = Registry::put<TerminalController>(TerminalController::tag);
    // Saved already: the same account written with the default port left empty and the host in capitals.
    runTask(saveData(Context(), "termdata",
        Row { { "name", "old" }, { "ip", "LAB.example" }, { "port", "" }, { "username", "root" },
            { "password", "cipher" }, { "protocol", "SSH" } }));
    QTemporaryDir home;
    writeFile(home.filePath(".ssh/config"),
        "Host lab\n HostName lab.example\n User root\n IdentityFile ~/.ssh/id\nHost "
        "db\r\n\tHostName=127.0.0.7\r\n"
        "\tPort 2222\r\n\tUser admin\r\nHost same\n HostName 127.0.0.7\n Port 2222\n User admin\n");
    runTask(controller->importSshConfig(Context(), home.path()));

    const QList<Row> saved = rows("termdata");
    ASSERT_EQ(saved.size(), 2);
    const Row& db = saved[1];
    EXPECT_EQ(db.value("name"), "db");
    EXPECT_EQ(db.value("ip"), "127.0.0.7");
    EXPECT_EQ(db.value("port"), "2222");
    EXPECT_EQ(db.value("username"), "admin");
    EXPECT_EQ(db.value("protocol"), "SSH");
    EXPECT_EQ(db.value("password"), "");
    EXPECT_EQ(db.value("back1"), "");
    EXPECT_EQ(controller->termList.size(), 2);
    EXPECT_EQ(notices, QStringList { "导入完成: 新增1个, 跳过2个已存在的." });

    // Again: nothing new.
    runTask(controller->importSshConfig(Context(), home.path()));
    EXPECT_EQ(rows("termdata").size(), 2);
    EXPECT_EQ(notices.value(1), "导入完成: 新增0个, 跳过3个已存在的.");

    runTask(controller->importSshConfig(Context(), home.filePath("nobody")));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.value(0).startsWith("未找到SSH配置文件: ")) << errors.value(0).toStdString();
}

TEST_F(ImportTest, PuttySessionsNameWhatTheyLeaveOut)
{
    auto* controller = Registry::put<TerminalController>(TerminalController::tag);
    QTemporaryDir home;
    const QString folder = puttySessionsLocation(Os::Linux, home.path());
    writeFile(folder + "/router%20A", "HostName=127.0.0.8\nPortNumber=23\nUserName=admin\nProtocol=telnet\n");
    writeFile(folder + "/rdp", "HostName=127.0.0.9\nProtocol=raw\n");
    runTask(controller->importPuttySessions(Context(), folder, Os::Linux));
    const QList<Row> saved = rows("termdata");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].value("name"), "router A");
    EXPECT_EQ(saved[0].value("protocol"), "TELNET");
    EXPECT_EQ(
        notices, QStringList { "导入完成: 新增1个, 跳过0个已存在的.\n未导入1个:\nrdp: 不支持的协议 raw" });

    runTask(controller->importPuttySessions(Context(), home.filePath("none"), Os::Linux));
    EXPECT_TRUE(errors.value(0).startsWith("未找到PuTTY会话: "));
}

TEST_F(ImportTest, FavouritesGoOutAndComeBack)
{
    auto* controller = Registry::put<IpDataController>(IpDataController::tag);
    for (const char* name : { "office", "lab" }) {
        runTask(
            controller->saveFavourite(Context(), IpData { {}, name, "10.0.0.1", "255.0.0.0", "", "", "" }));
    }
    const QString file = QDir(workDir()).filePath("favourites.json");
    EXPECT_TRUE(runTask(controller->exportFavourites(Context(), file)));
    EXPECT_EQ(notices.value(0), "已导出2条配置到 " + QDir::toNativeSeparators(file));

    // Into a fresh database: both come back.
    runTask(deleteData("ipdata", { rows("ipdata")[0].value("id") }));
    runTask(controller->importFavourites(Context(), file));
    EXPECT_EQ(notices.value(1), "导入完成: 新增1个, 跳过1个已存在的.");
    ASSERT_EQ(controller->favourites.size(), 2);
    EXPECT_EQ(controller->favourites[1].value("name"), "office");

    // A file that is no list, and one that cannot be read, add nothing and say so.
    writeFile(file, "{ not json");
    runTask(controller->importFavourites(Context(), file));
    runTask(controller->importFavourites(Context(), file + ".missing"));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("导入配置出错,文件不是有效的JSON"));
    EXPECT_TRUE(errors[1].startsWith("导入配置出错,无法读取"));
    EXPECT_EQ(rows("ipdata").size(), 2);
}

TEST_F(ImportTest, ExportThatCannotBeWrittenSaysSoAndLeavesTheOldFileWhole)
{
    auto* controller = Registry::put<IpDataController>(IpDataController::tag);
    runTask(controller->saveFavourite(Context(), IpData { {}, "a", "10.0.0.1", "255.0.0.0", "", "", "" }));
    // A "folder" that is a file stops even root.
    const QString notAFolder = QDir(workDir()).filePath("plain");
    writeFile(notAFolder, "x");
    EXPECT_FALSE(runTask(controller->exportFavourites(Context(), notAFolder + "/favourites.json")));
    EXPECT_TRUE(errors.value(0).startsWith("导出配置出错,无法写入 ")) << errors.value(0).toStdString();
    const QString folder = QDir(workDir()).filePath("locked");
    const QString file = folder + "/favourites.json";
    writeFile(file, "old");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(folder).isWritable()) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user (root) writes into a folder without write rights";
    }
    const bool written = runTask(controller->exportFavourites(Context(), file));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(written);
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { "favourites.json" });
}
