#include "tools/imports/importrows.h"

#include <QSet>

QCoro::Task<ImportedRows> saveNewRows(
    QString table, QList<Row> rows, std::function<QString(const Row&)> identity)
{
    // What is saved now, not what a list last showed.
    auto query = queryallDataFromTable(table);
    const QList<Row> saved = co_await std::move(query);
    QSet<QString> known;
    for (const Row& row : saved) {
        known.insert(identity(row));
    }
    QList<Row> fresh;
    ImportedRows result;
    for (const Row& row : std::as_const(rows)) {
        const QString id = identity(row);
        if (known.contains(id)) {
            ++result.skipped;
            continue;
        }
        known.insert(id);
        fresh << row;
    }
    auto save = saveRows(table, fresh);
    result.added = co_await std::move(save);
    co_return result;
}
