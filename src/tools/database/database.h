#pragma once

#include "tools/context.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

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

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

// INSERT OR REPLACE of the row into the table; a row without id gets a new one.
QCoro::Task<void> saveData(Context context, QString table, Row row);

// The same, yielding the id of the row as stored (the one it had, or the one the database gave it), or
// none when nothing was written.
QCoro::Task<std::optional<qlonglong>> saveRow(Context context, QString table, Row row);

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

// Closes the shared connection once everything issued before has run; the next use opens it again.
QCoro::Task<void> closeDatabase();
