#pragma once

#include <QObject>
#include <QStringList>

// Base of every controller: holds a panel's state and tells bound views which parts changed.
class Controller : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void update(const QStringList& ids) { Q_EMIT updated(ids); }

Q_SIGNALS:
    void updated(const QStringList& ids);
};
