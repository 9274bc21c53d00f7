#include "tools/database/database.h"

#include "tools/database/dbthread.h"
#include "tools/desktop/logcategories.h"
#include "tools/paths.h"
#include "tools/platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>

namespace {

// Diagnostic lines of the start-up check go to standard output, in the order they happen.
void printLine(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString listText(const QStringList& items)
{
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

std::function<void(sqlite3*)>& openHook()
{
    static std::function<void(sqlite3*)> hook;
    return hook;
}

// The database holds hosts, user names and notes: its folder is the owner's alone (0700) and its file
// readable by the owner only (0600); SQLite gives its journal the file's rights. Also tightens a database
// made before. (Windows keeps the rights of the user's profile folder.)
void keepPrivate(const QString& file)
{
    if (hostOs != Os::Linux) {
        return;
    }
    namespace fs = std::filesystem;
    const fs::path path(QDir::fromNativeSeparators(file).toStdU16String());
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    fs::permissions(path.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
}

// The shared connection. Touched only on the database thread.
class Connection {
public:
    static Connection& instance()
    {
        static Connection connection;
        return connection;
    }

    sqlite3* get(const QString& path)
    {
        if (m_db && m_path == path) {
            return m_db;
        }
        close();
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(QDir::fromNativeSeparators(path).toUtf8().constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            QString message
                = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(db);
            throw DatabaseError(message.toStdString(), rc);
        }
        sqlite3_busy_timeout(db, 5000);
        keepPrivate(path);
        if (openHook()) {
            openHook()(db);
        }
        m_db = db;
        m_path = path;
        return m_db;
    }

    void close()
    {
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
    }

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

[[noreturn]] void fail(sqlite3* db)
{
    throw DatabaseError(sqlite3_errmsg(db), sqlite3_errcode(db));
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        fail(db);
    }
    return Statement(statement);
}

void bind(sqlite3* db, sqlite3_stmt* statement, int index, const QVariant& value)
{
    int rc;
    if (value.isNull()) {
        rc = sqlite3_bind_null(statement, index);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
        || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong) {
        rc = sqlite3_bind_int64(statement, index, value.toLongLong());
    } else {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) {
        fail(db);
    }
}

QList<Row> readRows(sqlite3* db, sqlite3_stmt* statement)
{
    QList<Row> rows;
    const int columns = sqlite3_column_count(statement);
    for (;;) {
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) {
            return rows;
        }
        if (rc != SQLITE_ROW) {
            fail(db);
        }
        Row row;
        for (int i = 0; i < columns; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(statement, i));
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_NULL:
                row.insert(name, QVariant());
                break;
            case SQLITE_INTEGER:
                if (name == u"id") {
                    row.insert(name, qlonglong(sqlite3_column_int64(statement, i)));
                    break;
                }
                [[fallthrough]];
            default:
                row.insert(name,
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                        sqlite3_column_bytes(statement, i)));
            }
        }
        rows.append(row);
    }
}

void execute(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        rc != SQLITE_OK) {
        QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throw DatabaseError(message.toStdString(), rc);
    }
}

// Names reach SQL as text, so only names of the schema are let through; values are always bound.
const CreateTables::Table& checkedTable(const QString& name)
{
    const CreateTables::Table* table = CreateTables::find(name);
    if (!table) {
        throw DatabaseError("unknown table: " + name.toStdString());
    }
    return *table;
}

QString databaseFile()
{
    return programPaths().databaseFile;
}

// Creates the folder and the empty file; yields the error text shown to the user, or nothing.
std::optional<QString> ensureFile(const QString& dir, const QString& file)
{
    if (QFileInfo::exists(file)) {
        return std::nullopt;
    }
    printLine(QStringLiteral("database no exists!!"));
    printLine(QStringLiteral("try create directory:") + dir);
    std::error_code ec;
    std::filesystem::create_directories(QDir::fromNativeSeparators(dir).toStdU16String(), ec);
    if (!ec && !std::filesystem::is_directory(QDir::fromNativeSeparators(dir).toStdU16String(), ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        return QStringLiteral("创建数据库文件夹错误,error:") + QString::fromLocal8Bit(ec.message());
    }
    printLine(QStringLiteral("create database file"));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QDir::fromNativeSeparators(file).toUtf8().constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error
        = rc == SQLITE_OK ? QString() : QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        return QStringLiteral("创建数据库文件错误:") + error;
    }
    keepPrivate(file);
    return std::nullopt;
}

QStringList missingTables(const QString& file)
{
    sqlite3* db = Connection::instance().get(file);
    Statement statement
        = prepare(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = \"table\""));
    const QList<Row> rows = readRows(db, statement.get());
    QStringList names;
    QStringList shown;
    for (const Row& row : rows) {
        names << row.value(QStringLiteral("name")).toString();
        shown << QStringLiteral("{name: ") + row.value(QStringLiteral("name")).toString() + u'}';
    }
    printLine(QStringLiteral("现有表：") + listText(shown));
    QStringList missing;
    for (const CreateTables::Table& table : CreateTables::getAllTables()) {
        if (!names.contains(table.name)) {
            missing << table.name;
        }
    }
    printLine(QStringLiteral("缺少表:") + listText(missing));
    return missing;
}

void step(sqlite3* db, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE) {
        fail(db);
    }
}

// INSERT OR REPLACE of one row; its columns must be the table's.
void insertRow(sqlite3* db, const CreateTables::Table& schema, const Row& row)
{
    QStringList columns;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (!schema.columns.contains(it.key())) {
            throw DatabaseError(
                "unknown column " + it.key().toStdString() + " in " + schema.name.toStdString());
        }
        // A null id lets SQLite choose the next one.
        if (it.key() == u"id" && it.value().isNull()) {
            continue;
        }
        columns << it.key();
        values << it.value();
    }
    QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT OR REPLACE INTO %1 DEFAULT VALUES").arg(schema.name)
        : QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
              .arg(schema.name, columns.join(u','),
                  QStringList(columns.size(), QStringLiteral("?")).join(u','));
    Statement statement = prepare(db, sql);
    for (int i = 0; i < values.size(); ++i) {
        bind(db, statement.get(), i + 1, values[i]);
    }
    step(db, statement.get());
}

// A transaction that is rolled back unless committed, so a failure half way leaves nothing behind.
class Transaction {
public:
    explicit Transaction(sqlite3* db)
        : m_db(db)
    {
        execute(m_db, QStringLiteral("BEGIN"));
    }
    ~Transaction()
    {
        if (!m_done) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    void commit()
    {
        execute(m_db, QStringLiteral("COMMIT"));
        m_done = true;
    }

private:
    sqlite3* m_db;
    bool m_done = false;
};

const QString historyTable
    = QStringLiteral("CREATE TABLE IF NOT EXISTS commandhistory(id INTEGER PRIMARY KEY, command TEXT)");

} // namespace

const QList<CreateTables::Table>& CreateTables::getAllTables()
{
    // Never freed: jobs still queued at exit run after static objects are gone.
    static const QList<Table>& tables = *new QList<Table> {
        { QStringLiteral("configdata"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS configdata(id INTEGER PRIMARY KEY, themeColor "
                           "TEXT,themeLightMode TEXT,selectTermType TEXT,secureCRTPath TEXT,xshellPath "
                           "TEXT,scanLogPath TEXT,windowsMinHotKey TEXT,windowsMaxHotKey TEXT,userName "
                           "TEXT,passWord TEXT,tag TEXT,back1 TEXT,back2 TEXT,back3 TEXT)"),
            { "id", "themeColor", "themeLightMode", "selectTermType", "secureCRTPath", "xshellPath",
                "scanLogPath", "windowsMinHotKey", "windowsMaxHotKey", "userName", "passWord", "tag", "back1",
                "back2", "back3" } },
        { QStringLiteral("todolist"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS todolist(id INTEGER PRIMARY KEY, title TEXT,data "
                           "TEXT,back1 TEXT,back2 TEXT)"),
            { "id", "title", "data", "back1", "back2" } },
        { QStringLiteral("ipdata"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ipdata(id INTEGER PRIMARY KEY, name TEXT,ipaddress "
                           "TEXT,mask TEXT,gateway TEXT,dns1 TEXT,dns2 TEXT,back1 TEXT,back2 TEXT)"),
            { "id", "name", "ipaddress", "mask", "gateway", "dns1", "dns2", "back1", "back2" } },
        { QStringLiteral("qstart"),
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS qstart(id INTEGER PRIMARY KEY, name TEXT,path TEXT,icon "
                "TEXT,cmmd TEXT,back1 TEXT,back2 TEXT)"),
            { "id", "name", "path", "icon", "cmmd", "back1", "back2" } },
        { QStringLiteral("termdata"),
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS termdata(id INTEGER PRIMARY KEY,name TEXT, icon TEXT,ip "
                "TEXT,port TEXT,username TEXT,password TEXT,protocol TEXT,back1 TEXT,back2 TEXT)"),
            { "id", "name", "icon", "ip", "port", "username", "password", "protocol", "back1", "back2" } },
    };
    return tables;
}

const CreateTables::Table* CreateTables::find(const QString& name)
{
    for (const Table& table : getAllTables()) {
        if (table.name == name) {
            return &table;
        }
    }
    return nullptr;
}

QCoro::Task<void> dataBaseInit(Context context)
{
    const QString dir = programPaths().databaseDir;
    const QString file = programPaths().databaseFile;
    // The whole check is one job, so everything issued after it (the panels' first reads) finds the
    // tables in place. sqlite3_initialize is idempotent.
    auto check = onDatabaseThread([dir, file]() -> std::optional<QString> {
        sqlite3_initialize();
        if (std::optional<QString> error = ensureFile(dir, file)) {
            return error;
        }
        struct Closer {
            ~Closer() { Connection::instance().close(); }
        };
        try {
            QStringList missing;
            {
                Closer closer;
                missing = missingTables(file);
            }
            if (missing.isEmpty()) {
                printLine(QStringLiteral("表都全部存在,不进行创建"));
                return std::nullopt;
            }
            Closer closer;
            sqlite3* db = Connection::instance().get(file);
            for (const QString& name : missing) {
                execute(db, CreateTables::find(name)->statement);
            }
            printLine(QStringLiteral("缺少表格创建完成."));
        } catch (const std::exception&) {
            // Listing or creating failed (for example the file is not a database): the check just ends.
        }
        return std::nullopt;
    });
    std::optional<QString> error = co_await check;
    if (error) {
        reportError(context, *error);
    }
}

QString saveFailureText(const QString& table, const std::exception& error)
{
    static const QHash<QString, QString> items {
        { QStringLiteral("todolist"), QStringLiteral("记事") },
        { QStringLiteral("termdata"), QStringLiteral("登录信息") },
        { QStringLiteral("qstart"), QStringLiteral("快速启动项") },
        { QStringLiteral("ipdata"), QStringLiteral("IP 配置") },
        { QStringLiteral("configdata"), QStringLiteral("设置") },
    };
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    QString reason;
    switch (database ? database->code() & 0xff : -1) {
    case SQLITE_FULL:
        reason = QStringLiteral("磁盘空间已满");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        reason = QStringLiteral("数据库被其他程序占用，等待超时");
        break;
    case SQLITE_READONLY:
        reason = QStringLiteral("数据库文件只读");
        break;
    case SQLITE_CANTOPEN:
        reason = QStringLiteral("无法打开数据库文件");
        break;
    case SQLITE_IOERR:
        reason = QStringLiteral("读写数据库文件出错");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        reason = QStringLiteral("数据库文件已损坏");
        break;
    default:
        // SQLite's own words name the fault, never a stored value.
        reason = QStringLiteral("数据库错误(%1)").arg(QString::fromUtf8(error.what()));
    }
    return QStringLiteral("%1保存失败，未做任何更改：%2")
        .arg(items.value(table, QStringLiteral("数据")), reason);
}

void setDatabaseOpenHook(std::function<void(sqlite3*)> hook)
{
    // In place before anything issued later runs; the next use opens a connection that has it.
    std::promise<void> done;
    DatabaseThread::instance().post([&done, hook = std::move(hook)]() mutable {
        openHook() = std::move(hook);
        Connection::instance().close();
        done.set_value();
    });
    done.get_future().wait();
}

QCoro::Task<std::optional<qlonglong>> saveRow(Context context, QString table, Row row, SaveFailure failure)
{
    const QString file = databaseFile();
    auto call = onDatabaseThread([file, table, row]() -> std::optional<qlonglong> {
        sqlite3* db = Connection::instance().get(file);
        insertRow(db, checkedTable(table), row);
        if (sqlite3_changes(db) == 0) {
            return std::nullopt;
        }
        return qlonglong(sqlite3_last_insert_rowid(db));
    });
    std::optional<qlonglong> id;
    try {
        id = co_await call;
    } catch (const std::exception& error) {
        qCWarning(lcDatabase, "store into %s failed: %s", qPrintable(table), error.what());
        if (failure == SaveFailure::Report) {
            reportError(context, saveFailureText(table, error));
        }
        throw;
    }
    if (!id) {
        reportError(context, QStringLiteral("保存数据出错,code:0"));
    }
    co_return id;
}

Row storedRow(const QString& table, const Row& written, qlonglong id)
{
    Row row;
    for (const QString& column : checkedTable(table).columns) {
        const QVariant value = written.value(column);
        row.insert(column, value.isNull() ? QVariant() : QVariant(value.toString()));
    }
    row.insert(QStringLiteral("id"), id);
    return row;
}

QCoro::Task<void> saveData(Context context, QString table, Row row, SaveFailure failure)
{
    auto save = saveRow(std::move(context), std::move(table), std::move(row), failure);
    co_await std::move(save);
}

QCoro::Task<int> saveRows(QString table, QList<Row> rows)
{
    const QString file = databaseFile();
    auto call = onDatabaseThread([file, table, rows]() {
        const CreateTables::Table& schema = checkedTable(table);
        sqlite3* db = Connection::instance().get(file);
        Transaction transaction(db);
        int written = 0;
        for (const Row& row : rows) {
            insertRow(db, schema, row);
            written += sqlite3_changes(db);
        }
        transaction.commit();
        return written;
    });
    co_return co_await call;
}

QCoro::Task<void> appendCommandHistory(QString line, int keep)
{
    const QString file = databaseFile();
    auto call = onDatabaseThread([file, line, keep]() {
        sqlite3* db = Connection::instance().get(file);
        Transaction transaction(db);
        execute(db, historyTable);
        Statement drop = prepare(db, QStringLiteral("DELETE FROM commandhistory WHERE command=?"));
        bind(db, drop.get(), 1, line);
        step(db, drop.get());
        Statement insert = prepare(db, QStringLiteral("INSERT INTO commandhistory (command) VALUES (?)"));
        bind(db, insert.get(), 1, line);
        step(db, insert.get());
        Statement trim = prepare(db,
            QStringLiteral("DELETE FROM commandhistory WHERE id NOT IN "
                           "(SELECT id FROM commandhistory ORDER BY id DESC LIMIT ?)"));
        bind(db, trim.get(), 1, keep);
        step(db, trim.get());
        transaction.commit();
        return 0;
    });
    co_await call;
}

QCoro::Task<QStringList> readCommandHistory(int count)
{
    const QString file = databaseFile();
    auto call = onDatabaseThread([file, count]() {
        sqlite3* db = Connection::instance().get(file);
        execute(db, historyTable);
        Statement select
            = prepare(db, QStringLiteral("SELECT command FROM commandhistory ORDER BY id DESC LIMIT ?"));
        bind(db, select.get(), 1, count);
        QStringList lines;
        for (const Row& row : readRows(db, select.get())) {
            lines << row.value(QStringLiteral("command")).toString();
        }
        return lines;
    });
    co_return co_await call;
}

QCoro::Task<int> deleteData(QString table, QVariantList ids)
{
    const QString file = databaseFile();
    auto call = onDatabaseThread([file, table, ids]() {
        checkedTable(table);
        sqlite3* db = Connection::instance().get(file);
        Statement statement = prepare(db, QStringLiteral("DELETE FROM %1 WHERE id=?").arg(table));
        bind(db, statement.get(), 1, ids.value(0));
        step(db, statement.get());
        return sqlite3_changes(db);
    });
    co_return co_await call;
}

QCoro::Task<QList<Row>> queryallDataFromTable(QString table)
{
    const QString file = databaseFile();
    auto call = onDatabaseThread([file, table]() {
        checkedTable(table);
        sqlite3* db = Connection::instance().get(file);
        Statement statement = prepare(db, QStringLiteral("SELECT * FROM %1").arg(table));
        return readRows(db, statement.get());
    });
    co_return co_await call;
}

QCoro::Task<QList<Row>> queryColumnsFromTable(QString table, QStringList columns, QVariant id)
{
    const QString file = databaseFile();
    auto call = onDatabaseThread([file, table, columns, id]() {
        const CreateTables::Table& schema = checkedTable(table);
        for (const QString& column : columns) {
            if (!schema.columns.contains(column)) {
                throw DatabaseError("unknown column " + column.toStdString() + " in " + table.toStdString());
            }
        }
        sqlite3* db = Connection::instance().get(file);
        QString sql = QStringLiteral("SELECT %1 FROM %2")
                          .arg(columns.isEmpty() ? QStringLiteral("*") : columns.join(u','), table);
        if (!id.isNull()) {
            sql += QStringLiteral(" WHERE id=?");
        }
        Statement statement = prepare(db, sql);
        if (!id.isNull()) {
            bind(db, statement.get(), 1, id);
        }
        return readRows(db, statement.get());
    });
    co_return co_await call;
}

QCoro::Task<Row> queryDataFromTableWhere(QVariantList ids)
{
    const QString file = databaseFile();
    auto call = onDatabaseThread([file, ids]() {
        sqlite3* db = Connection::instance().get(file);
        Statement statement = prepare(db, QStringLiteral("SELECT * FROM configdata WHERE id=?"));
        bind(db, statement.get(), 1, ids.value(0));
        const QList<Row> rows = readRows(db, statement.get());
        if (rows.isEmpty()) {
            throw std::out_of_range("RangeError (index): Invalid value: Valid value range is empty: 0");
        }
        return rows.first();
    });
    co_return co_await call;
}

QCoro::Task<void> closeDatabase()
{
    auto call = onDatabaseThread([]() {
        Connection::instance().close();
        return 0;
    });
    co_await call;
}
