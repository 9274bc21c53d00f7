// A store that fails says so in the error dialog, in Chinese: what was not stored, that nothing was
// changed, and why; the table is as it was.
#include "programstate.h"
#include "testutil.h"
#include "tools/context.h"
#include "tools/database/database.h"
#include "tools/paths.h"
#include "unwritable.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

enum class Fault { DiskFull, ReadOnly, Locked, ReadOnlyFile };

struct Case {
    const char* name;
    Fault fault;
    const char* table;
    const char* message;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class SaveFailure : public VarnekTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override { startDatabase(); }
    void TearDown() override
    {
        setDatabaseOpenHook({});
        if (locker) {
            sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(locker);
        }
    }

    static qlonglong rowCount(const char* table)
    {
        return runTask(queryallDataFromTable(QString::fromLatin1(table))).size();
    }

    sqlite3* locker = nullptr;
};

TEST_P(SaveFailure, IsReportedAndChangesNothing)
{
    const Case& c = GetParam();
    const QString table = QString::fromLatin1(c.table);
    Row row { { QStringLiteral("name"), QStringLiteral("kept") } };
    if (table == u"todolist") {
        row = { { QStringLiteral("title"), QStringLiteral("kept") } };
    }
    runTask(saveData(Context(), table, row));
    const qlonglong before = rowCount(c.table);

    switch (c.fault) {
    case Fault::DiskFull:
        // No page beyond those the file has: a row that needs more does not fit.
        setDatabaseOpenHook([](sqlite3* db) {
            sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA max_page_count = 0", nullptr, nullptr, nullptr);
        });
        row.insert(row.firstKey(), QString(200000, u'x'));
        break;
    case Fault::ReadOnly:
        setDatabaseOpenHook(
            [](sqlite3* db) { sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr); });
        break;
    case Fault::Locked: {
        // Another program holds the database past the (shortened) time-out.
        setDatabaseOpenHook([](sqlite3* db) { sqlite3_busy_timeout(db, 50); });
        ASSERT_EQ(sqlite3_open(programPaths().databaseFile.toUtf8().constData(), &locker), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        break;
    }
    case Fault::ReadOnlyFile:
        // On Windows the rights become the file's read-only attribute, which root under Wine writes
        // through as root does on Linux.
        if (!readOnlyFilesRefuseWrites(workDir())) {
            GTEST_SKIP() << "root writes to a read-only file all the same";
        }
        runTask(closeDatabase());
        QFile::setPermissions(programPaths().databaseFile, QFile::ReadOwner);
        break;
    }
    EXPECT_THROW(runTask(saveData(Context(), table, row)), DatabaseError);
    EXPECT_EQ(errors, QStringList { QString::fromUtf8(c.message) });

    setDatabaseOpenHook({});
    if (locker) {
        sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    QFile::setPermissions(programPaths().databaseFile, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(rowCount(c.table), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFailure,
    ::testing::Values(
        Case { "diskFull", Fault::DiskFull, "todolist", "记事保存失败，未做任何更改：磁盘空间已满" },
        Case { "readOnly", Fault::ReadOnly, "termdata", "登录信息保存失败，未做任何更改：数据库文件只读" },
        Case { "locked", Fault::Locked, "qstart",
            "快速启动项保存失败，未做任何更改：数据库被其他程序占用，等待超时" },
        Case {
            "readOnlyFile", Fault::ReadOnlyFile, "ipdata", "IP 配置保存失败，未做任何更改：数据库文件只读" }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SaveFailureText, OtherErrorsKeepSQLiteWords)
{
    EXPECT_EQ(saveFailureText(
                  QStringLiteral("configdata"), DatabaseError("no such table: configdata", SQLITE_ERROR)),
        QStringLiteral("设置保存失败，未做任何更改：数据库错误(no such table: configdata)"));
}

} // namespace
