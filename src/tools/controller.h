#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Base of every controller: holds a panel's state and tells bound views which parts changed.
class Controller : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The texts of a list's placeholder row, shown until the list's first read ends.
    static inline const QString loadingText = QStringLiteral("Loading..");

    // How one row of a list changed.
    enum class RowChange { Insert, Replace, Remove };
    Q_ENUM(RowChange)

    void update(const QStringList& ids) { Q_EMIT updated(ids); }

    // One stored row into a list kept in ascending id, under the list's update identifier: it replaces
    // the row of its id or goes where its id belongs. Bound models hear of that one row only.
    void placeRow(QList<QVariantMap>& rows, const QString& list, QVariantMap row);
    // Takes the row of this id out of the list; false when there is none.
    bool removeRow(QList<QVariantMap>& rows, const QString& list, const QVariant& id);
    // Whether the list holds what its table held at some read: not the placeholder row of a list never
    // read (real ids start at 1).
    static bool holdsStoredRows(const QList<QVariantMap>& rows);

Q_SIGNALS:
    void updated(const QStringList& ids);
    // Around the change of one row at this position of the list under this identifier (for an insert,
    // the position it takes).
    void rowAboutToChange(const QString& list, Controller::RowChange change, int at);
    void rowChanged(const QString& list, Controller::RowChange change, int at);
};
