#pragma once

#include "tools/controller.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

#include <functional>

// A list of table rows that a controller (or a panel) keeps, seen as a Qt model: the display text of a
// row is its title; SubtitleRole, ImageRole and RowRole give the rest. The model holds no copy: it
// reads the owner's list, and follows the owner's signals: a full read (the list's update identifier)
// resets it, a change of one row changes that row only.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // EmptyTextsRole: 1 when the title is empty, plus 2 when the subtitle is; kept for every row, so that
    // a view that sizes its rows by it need not make each row's texts.
    enum Role { SubtitleRole = Qt::UserRole + 1, ImageRole, IdRole, RowRole, EmptyTextsRole };

    // What a row shows: the title, a smaller subtitle and the path of its picture ("" for none).
    struct Texts {
        QString title;
        QString subtitle;
        QString image;
    };
    using Describe = std::function<Texts(const QVariantMap&)>;

    RowListModel(Controller* owner, const QList<QVariantMap>* rows, QString listId, Describe describe,
        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QVariantMap& rowAt(int row) const { return rows().at(row); }
    Texts textsAt(int row) const { return m_describe(rows().at(row)); }

private:
    const QList<QVariantMap>& rows() const { return *m_rows; }
    quint8 emptyTextsOf(const QVariantMap& row) const;
    void measureAll();

    const QList<QVariantMap>* m_rows;
    QString m_listId;
    Describe m_describe;
    QList<quint8> m_emptyTexts; // EmptyTextsRole of each row
};
