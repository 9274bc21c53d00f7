#include "tools/rowlistmodel.h"

RowListModel::RowListModel(
    Controller* owner, const QList<QVariantMap>* rows, QString listId, Describe describe, QObject* parent)
    : QAbstractListModel(parent)
    , m_rows(rows)
    , m_listId(std::move(listId))
    , m_describe(std::move(describe))
{
    measureAll();
    // The owner replaces its list before it signals a full read: the reset has nothing to bracket.
    connect(owner, &Controller::updated, this, [this](const QStringList& ids) {
        if (ids.contains(m_listId)) {
            beginResetModel();
            measureAll();
            endResetModel();
        }
    });
    connect(owner, &Controller::rowAboutToChange, this,
        [this](const QString& list, Controller::RowChange change, int at) {
            if (list != m_listId) {
                return;
            }
            switch (change) {
            case Controller::RowChange::Insert:
                beginInsertRows({}, at, at);
                break;
            case Controller::RowChange::Remove:
                beginRemoveRows({}, at, at);
                break;
            case Controller::RowChange::Replace:
                break;
            }
        });
    connect(owner, &Controller::rowChanged, this,
        [this](const QString& list, Controller::RowChange change, int at) {
            if (list != m_listId) {
                return;
            }
            switch (change) {
            case Controller::RowChange::Insert:
                m_emptyTexts.insert(at, emptyTextsOf(m_rows->at(at)));
                endInsertRows();
                break;
            case Controller::RowChange::Remove:
                m_emptyTexts.removeAt(at);
                endRemoveRows();
                break;
            case Controller::RowChange::Replace:
                m_emptyTexts[at] = emptyTextsOf(m_rows->at(at));
                Q_EMIT dataChanged(index(at), index(at));
                break;
            }
        });
}

quint8 RowListModel::emptyTextsOf(const QVariantMap& row) const
{
    const Texts texts = m_describe(row);
    return (texts.title.isEmpty() ? 1 : 0) | (texts.subtitle.isEmpty() ? 2 : 0);
}

void RowListModel::measureAll()
{
    m_emptyTexts.clear();
    m_emptyTexts.reserve(rows().size());
    for (const QVariantMap& row : rows()) {
        m_emptyTexts.append(emptyTextsOf(row));
    }
}

int RowListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows().size());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size()) {
        return {};
    }
    const QVariantMap& row = rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_describe(row).title;
    case SubtitleRole:
        return m_describe(row).subtitle;
    case ImageRole:
        return m_describe(row).image;
    case Qt::AccessibleTextRole: {
        const Texts texts = m_describe(row);
        return texts.subtitle.isEmpty() ? texts.title : texts.title + u' ' + texts.subtitle;
    }
    case IdRole:
        return row.value(QStringLiteral("id"));
    case RowRole:
        return row;
    case EmptyTextsRole:
        return m_emptyTexts.value(index.row());
    default:
        return {};
    }
}
