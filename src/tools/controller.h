#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Base of every controller: holds a panel's state and tells bound views which parts changed.
class Controller : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The texts of a list's placeholder row, shown until the list's first read ends.
    static inline const QString loadingText = QStringLiteral("Loading..");

    void update(const QStringList& ids) { Q_EMIT updated(ids); }

Q_SIGNALS:
    void updated(const QStringList& ids);
};
