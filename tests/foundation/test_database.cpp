#include "outputcapture.h"
#include "programstate.h"
#include "testutil.h"
#include "tools/context.h"
#include "tools/database/database.h"
#include "tools/paths.h"
#include "tools/platform/platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Reads the schema table directly, bypassing the program's connection.
QMap<QString, QString> schemaOf(const QString& file)
{
    QMap<QString, QString> result;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type='table'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        result.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}

void execDirect(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace

class DatabaseTest : public VarnekTest {
protected:
    QStringList runInit()
    {
        OutputCapture capture;
        runTask(dataBaseInit(Context()));
        return capture.text().split(u'\n', Qt::SkipEmptyParts);
    }

    QDir dir { workDir() };
};

TEST_F(DatabaseTest, FirstStartCreatesFolderFileAndAllTables)
{
    const QStringList lines = runInit();
    const QString dbDir = QDir::toNativeSeparators(dir.path() + "/database");
    EXPECT_EQ(lines,
        (QStringList { "database no exists!!", "try create directory:" + dbDir, "create database file",
            "现有表：[]", "缺少表:[configdata, todolist, ipdata, qstart, termdata]", "缺少表格创建完成." }));
    const auto schema = schemaOf(programPaths().databaseFile);
    ASSERT_EQ(schema.size(), 5);
    for (const CreateTables::Table& table : CreateTables::getAllTables()) {
        // SQLite keeps the statement's text as given, minus "IF NOT EXISTS".
        QString expected = table.statement;
        expected.replace("CREATE TABLE IF NOT EXISTS ", "CREATE TABLE ");
        EXPECT_EQ(schema.value(table.name), expected);
    }
    EXPECT_TRUE(errors.isEmpty());
    // Hosts, user names and notes are the owner's alone.
    if (hostOs == Os::Linux) {
        EXPECT_EQ(
            QFile::permissions(programPaths().databaseFile) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(QFile::permissions(dir.path() + "/database") & 0x7077,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(DatabaseTest, AnOlderDatabaseReadableByOthersIsMadePrivate)
{
    runInit();
    QFile::setPermissions(programPaths().databaseFile,
        QFile::permissions(programPaths().databaseFile) | QFile::ReadGroup | QFile::ReadOther);
    runInit();
    if (hostOs == Os::Linux) {
        EXPECT_EQ(
            QFile::permissions(programPaths().databaseFile) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(DatabaseTest, OnlyTheMissingTableIsCreatedAndRowsStay)
{
    runInit();
    execDirect(programPaths().databaseFile, "DROP TABLE qstart; INSERT INTO todolist(title) VALUES('kept')");
    const QStringList lines = runInit();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "现有表：[{name: configdata}, {name: todolist}, {name: ipdata}, {name: termdata}]");
    EXPECT_EQ(lines[1], "缺少表:[qstart]");
    EXPECT_EQ(lines[2], "缺少表格创建完成.");
    EXPECT_TRUE(schemaOf(programPaths().databaseFile).contains("qstart"));
    const QList<Row> notes = runTask(queryallDataFromTable("todolist"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]["title"].toString(), "kept");
}

TEST_F(DatabaseTest, AllTablesPresentCreatesNothing)
{
    runInit();
    const QStringList lines = runInit();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1] == "缺少表:[]");
    EXPECT_EQ(lines[2], "表都全部存在,不进行创建");
}

TEST_F(DatabaseTest, FolderThatCannotBeMadeIsReported)
{
    // A plain file where the folder should be.
    QFile blocker(dir.path() + "/database");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    runInit();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("创建数据库文件夹错误,error:")) << errors[0].toStdString();
    EXPECT_GT(errors[0].size(), QString("创建数据库文件夹错误,error:").size());
}

TEST_F(DatabaseTest, FileThatIsNotADatabaseIsLeftAlone)
{
    QDir().mkpath(dir.path() + "/database");
    const QByteArray content = "these are the user's notes, not a database\n";
    {
        QFile file(programPaths().databaseFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    runInit();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_THROW(runTask(queryallDataFromTable("todolist")), DatabaseError);
    QFile file(programPaths().databaseFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

TEST_F(DatabaseTest, RecordOperations)
{
    runInit();
    EXPECT_TRUE(runTask(queryallDataFromTable("ipdata")).isEmpty());

    runTask(saveData(Context(), "ipdata", Row { { "name", "a" }, { "ipaddress", "10.0.0.1" } }));
    runTask(saveData(Context(), "ipdata", Row { { "name", "b" } }));
    QList<Row> rows = runTask(queryallDataFromTable("ipdata"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["id"].toLongLong() + 1, rows[1]["id"].toLongLong());
    EXPECT_EQ(rows[0]["id"].typeId(), QMetaType::LongLong);
    EXPECT_TRUE(rows[1]["ipaddress"].isNull());

    // Replacing by id keeps the count and drops columns the new row lacks.
    runTask(saveData(Context(), "ipdata", Row { { "id", rows[0]["id"] }, { "name", "c" } }));
    rows = runTask(queryallDataFromTable("ipdata"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["name"].toString(), "c");
    EXPECT_TRUE(rows[0]["ipaddress"].isNull());

    EXPECT_EQ(runTask(deleteData("ipdata", QVariantList { 999 })), 0);
    EXPECT_EQ(runTask(deleteData("ipdata", QVariantList { rows[0]["id"] })), 1);
    EXPECT_EQ(runTask(queryallDataFromTable("ipdata")).size(), 1);

    EXPECT_THROW(runTask(queryDataFromTableWhere(QVariantList { 1 })), std::out_of_range);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DatabaseTest, NamesOutsideTheSchemaAreRefused)
{
    runInit();
    EXPECT_THROW(runTask(queryallDataFromTable("ipdata; DROP TABLE todolist")), DatabaseError);
    EXPECT_THROW(
        runTask(saveData(Context(), "ipdata", Row { { "name) VALUES (1); --", "x" } })), DatabaseError);
    EXPECT_THROW(runTask(deleteData("sqlite_master", QVariantList { 1 })), DatabaseError);
    EXPECT_EQ(schemaOf(programPaths().databaseFile).size(), 5);
}

TEST_F(DatabaseTest, OperationsRunInIssueOrderAndACloseWaitsForThem)
{
    runInit();
    // Many operations started at once, with closes among them: each runs after the ones before.
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 0; i < 300; ++i) {
        tasks.push_back(saveData(Context(), "todolist", Row { { "title", QString::number(i) } }));
        if (i % 50 == 25) {
            tasks.push_back(closeDatabase());
        }
    }
    for (auto& task : tasks) {
        runTask(std::move(task));
    }
    const QList<Row> rows = runTask(queryallDataFromTable("todolist"));
    ASSERT_EQ(rows.size(), 300);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(rows[i]["title"].toString(), QString::number(i));
    }
}

TEST_F(DatabaseTest, ReadsIssuedDuringTheStartUpCheckFindTheTables)
{
    OutputCapture quiet;
    // As at start-up: the check is started, not awaited, and the panels read at once.
    auto check = dataBaseInit(Context());
    auto notes = queryallDataFromTable("todolist");
    auto config = queryDataFromTableWhere(QVariantList { 1 });
    EXPECT_TRUE(runTask(std::move(notes)).isEmpty());
    EXPECT_THROW(runTask(std::move(config)), std::out_of_range);
    runTask(std::move(check));
}

TEST_F(DatabaseTest, WorkingDirectoryDecidesWhereTheDatabaseIs)
{
    runInit();
    runTask(saveData(Context(), "todolist", Row { { "title", "here" } }));
    QTemporaryDir other;
    findPath(other.path());
    runInit();
    EXPECT_TRUE(QFile::exists(other.path() + "/database/database.db"));
    EXPECT_TRUE(runTask(queryallDataFromTable("todolist")).isEmpty());
}
