#pragma once

#include "tools/context.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

// A table row: column name -> value; "id" is an integer, every other column text or null.
using Row = QVariantMap;

// A value of a row in the text form the screens show and pass on: what is missing or null reads
// "null" (some screens take that as empty).
inline QString textOf(const Row& row, const QString& column)
{
    const QVariant value = row.value(column);
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

struct sqlite3;

class DatabaseError : public std::runtime_error {
public:
    // code: SQLite's result code (0 when the error is not SQLite's own).
    explicit DatabaseError(const std::string& message, int code = 0)
        : std::runtime_error(message)
        , m_code(code)
    {
    }
    int code() const { return m_code; }

private:
    int m_code;
};

// The sentence the error dialog shows for a store into the table that failed: what was not stored,
// that nothing was changed, and why, in Chinese ("记事保存失败，未做任何更改：磁盘空间已满").
QString saveFailureText(const QString& table, const std::exception& error);

// The schema: one creation statement per table, in creation order.
class CreateTables {
public:
    struct Table {
        QString name;
        QString statement;
        QStringList columns;
    };
    static const QList<Table>& getAllTables();
    static const Table* find(const QString& name);
};

// Start-up check: makes the database folder, the file and the missing tables; prints its progress.
QCoro::Task<void> dataBaseInit(Context context);

// Who tells the user that a store failed: saveData itself in the error dialog, or its caller, which
// offers a way on (the note editor).
enum class SaveFailure { Report, LeaveToCaller };

// INSERT OR REPLACE of the row into the table; a row without id gets a new one. A store that fails
// (disk full, the database locked past its time-out, a read-only file) changes nothing, is reported
// with saveFailureText (unless the caller reports it) and fails the task.
QCoro::Task<void> saveData(
    Context context, QString table, Row row, SaveFailure failure = SaveFailure::Report);

// The same, yielding the id of the row as stored (the one it had, or the one the database gave it), or
// none when nothing was written.
QCoro::Task<std::optional<qlonglong>> saveRow(
    Context context, QString table, Row row, SaveFailure failure = SaveFailure::Report);

// Adds the rows (without ids) to the table in one transaction: all of them or, on an error, none.
// Yields how many were written.
QCoro::Task<int> saveRows(QString table, QList<Row> rows);

// The command bar's history, in a table of its own ("commandhistory") that the first use creates, so
// the five tables of the schema and the start-up check stay as they are. A line run again moves to the
// end; only the newest `keep` lines are kept.
QCoro::Task<void> appendCommandHistory(QString line, int keep);
// The newest lines first.
QCoro::Task<QStringList> readCommandHistory(int count);

// The row as a read of the table gives it back once it is stored under this id: every column of the
// table, the ones not written null, values as text.
Row storedRow(const QString& table, const Row& written, qlonglong id);

// Deletes the rows whose id is ids[0]; yields how many went.
QCoro::Task<int> deleteData(QString table, QVariantList ids);

// All rows of the table in ascending id.
QCoro::Task<QList<Row>> queryallDataFromTable(QString table);

// These columns (all when none are named) of the rows in ascending id: every row, or the row of this id
// when one is given.
QCoro::Task<QList<Row>> queryColumnsFromTable(QString table, QStringList columns, QVariant id = {});

// The "configdata" row whose id is ids[0]; throws std::out_of_range when there is none.
QCoro::Task<Row> queryDataFromTableWhere(QVariantList ids);

// Tests only: runs on each connection as it is opened, on the database thread (to make a disk full
// or a read-only database, or to shorten the time-out).
void setDatabaseOpenHook(std::function<void(sqlite3*)> hook);

// Closes the shared connection once everything issued before has run; the next use opens it again.
QCoro::Task<void> closeDatabase();
