#include "searchengine/searchresultmodel.h"

#include "searchengine/searchcontroller.h"

SearchResultModel::SearchResultModel(SearchController* controller, QObject* parent)
    : QAbstractTableModel(parent)
    , m_controller(controller)
{
    // The controller has replaced its rows already: nothing to bracket.
    connect(controller, &SearchController::resultsChanged, this, [this]() {
        beginResetModel();
        endResetModel();
    });
}

int SearchResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_controller->resultRows.size());
}

int SearchResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SearchResultModel::keyOf(int column)
{
    switch (column) {
    case NameColumn:
        return QStringLiteral("filename");
    case PathColumn:
        return QStringLiteral("path");
    case SizeColumn:
        return QStringLiteral("size");
    case ModifiedColumn:
        return QStringLiteral("edittime");
    case CreatedColumn:
        return QStringLiteral("creattime");
    default:
        return {};
    }
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_controller->resultRows.size()) {
        return {};
    }
    const QVariantMap& row = m_controller->resultRows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return index.column() == IconColumn ? QVariant() : row.value(keyOf(index.column()));
    case Qt::AccessibleTextRole:
        return index.column() == IconColumn ? row.value(QStringLiteral("fullpathname"))
                                            : row.value(keyOf(index.column()));
    case RowRole:
        return row;
    default:
        return {};
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char* const titles[] = { "", "名称", "路径", "大小(MB)", "最后修改时间", "创建时间" };
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
