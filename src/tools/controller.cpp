#include "tools/controller.h"

#include <algorithm>

namespace {

qlonglong idOf(const QVariantMap& row)
{
    return row.value(QStringLiteral("id")).toLongLong();
}

} // namespace

bool Controller::holdsStoredRows(const QList<QVariantMap>& rows)
{
    return rows.isEmpty() || idOf(rows.constFirst()) > 0;
}

void Controller::placeRow(QList<QVariantMap>& rows, const QString& list, QVariantMap row)
{
    const qlonglong id = idOf(row);
    const auto at = std::lower_bound(rows.cbegin(), rows.cend(), id,
        [](const QVariantMap& stored, qlonglong wanted) { return idOf(stored) < wanted; });
    const int position = int(at - rows.cbegin());
    if (at != rows.cend() && idOf(*at) == id) {
        Q_EMIT rowAboutToChange(list, RowChange::Replace, position);
        rows[position] = std::move(row);
        Q_EMIT rowChanged(list, RowChange::Replace, position);
        return;
    }
    Q_EMIT rowAboutToChange(list, RowChange::Insert, position);
    rows.insert(position, std::move(row));
    Q_EMIT rowChanged(list, RowChange::Insert, position);
}

bool Controller::removeRow(QList<QVariantMap>& rows, const QString& list, const QVariant& id)
{
    const qlonglong wanted = id.toLongLong();
    const auto at = std::lower_bound(rows.cbegin(), rows.cend(), wanted,
        [](const QVariantMap& stored, qlonglong value) { return idOf(stored) < value; });
    if (at == rows.cend() || idOf(*at) != wanted) {
        return false;
    }
    const int position = int(at - rows.cbegin());
    Q_EMIT rowAboutToChange(list, RowChange::Remove, position);
    rows.removeAt(position);
    Q_EMIT rowChanged(list, RowChange::Remove, position);
    return true;
}
