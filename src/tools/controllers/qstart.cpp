#include "tools/controllers/qstart.h"
#include "tools/desktop/logcategories.h"

#include "tools/qstartrunner.h"
#include "tools/tasks.h"
#include "tools/typename.h"

#include <QPointer>

#include <typeinfo>

Qstart::Qstart(QObject* parent)
    : Controller(parent)
{
    Row placeholder;
    placeholder.insert(QStringLiteral("id"), 0);
    placeholder.insert(QStringLiteral("name"), loadingText);
    placeholder.insert(QStringLiteral("path"), loadingText);
    placeholder.insert(QStringLiteral("icon"), QString());
    placeholder.insert(QStringLiteral("back1"), QString());
    placeholder.insert(QStringLiteral("cmmd"), loadingText);
    entries.append(placeholder);
}

QCoro::Task<void> Qstart::initDataList()
{
    QPointer<Qstart> self(this);
    auto query = queryallDataFromTable(table);
    QList<Row> rows = co_await std::move(query);
    if (!self) {
        co_return;
    }
    entries = std::move(rows);
    update({ listId });
}

QCoro::Task<void> Qstart::store(Context context, Row row)
{
    QPointer<Qstart> self(this);
    std::optional<qlonglong> id;
    try {
        auto save = saveRow(context, table, row);
        id = co_await std::move(save);
    } catch (const std::exception& error) {
        // saveRow has shown its message; the list then shows what the table holds.
        qCWarning(lcDatabase, "quick-launch entry not stored (%s)", readableTypeName(typeid(error)).c_str());
    }
    if (!self) {
        co_return;
    }
    // The one row changes in the list; a list not read yet, or a failed write, is read again whole.
    if (id && holdsStoredRows(entries)) {
        placeRow(entries, listId, storedRow(table, row, *id));
        co_return;
    }
    auto reload = initDataList();
    co_await std::move(reload);
}

QCoro::Task<void> Qstart::addEntry(Context context)
{
    Row row;
    row.insert(QStringLiteral("id"), QVariant());
    row.insert(QStringLiteral("name"), newName);
    for (const char* column : { "path", "icon", "back1", "cmmd" }) {
        row.insert(QString::fromLatin1(column), QString());
    }
    auto save = store(context, std::move(row));
    co_await std::move(save);
}

QCoro::Task<void> Qstart::saveEntry(Context context, QVariant id, QstartData edited)
{
    Row row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("name"), edited.name);
    row.insert(QStringLiteral("path"), edited.path);
    row.insert(QStringLiteral("icon"), edited.icon);
    row.insert(QStringLiteral("back1"), edited.back1);
    row.insert(QStringLiteral("cmmd"), edited.cmmd);
    auto save = store(context, std::move(row));
    co_await std::move(save);
}

QCoro::Task<void> Qstart::deleteEntry(QVariant id)
{
    QPointer<Qstart> self(this);
    QVariantList ids;
    ids << id;
    auto remove = deleteData(table, ids);
    co_await std::move(remove);
    if (!self) {
        co_return;
    }
    if (holdsStoredRows(entries)) {
        removeRow(entries, listId, id);
        co_return;
    }
    auto reload = initDataList();
    co_await std::move(reload);
}

void Qstart::start(Context context, const Row& entry)
{
    startDetached(
        qStartRunner(context, textOf(entry, QStringLiteral("path")), textOf(entry, QStringLiteral("cmmd"))),
        "quick-launch start");
}

const Row* Qstart::findQuickCommand(const QString& command) const
{
    for (const Row& entry : entries) {
        if (textOf(entry, QStringLiteral("back1")) == command) {
            return &entry;
        }
    }
    return nullptr;
}
