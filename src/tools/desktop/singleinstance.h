#pragma once

#include "tools/platform/platform.h"

#include <QObject>
#include <QString>

class QLocalServer;

// One program per user. The first start listens on a local socket that only this user can reach;
// a later start finds it, asks the running program to come to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First, // this process runs the program and listens for later starts
        HandedOver, // a running program was asked to come forward; this one ends
        Alone, // no private place for the socket: runs, but without the guard
    };

    // serverName: a full socket path (Linux) or a pipe name (Windows), empty for none; lockPath: the
    // lock file that makes two simultaneous starts take turns.
    SingleInstance(QString serverName, QString lockPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    Role claim();

Q_SIGNALS:
    // A later start asked for the window.
    void activationRequested();

private:
    bool handOver();
    void serve();

    QString m_name;
    QString m_lockPath;
    QLocalServer* m_server = nullptr;
};

// Where the guard's socket and lock live: in the user's runtime folder on Linux (empty when there is
// no private one); on Windows a pipe name of this user's own and a lock in the user's temporary
// folder.
struct InstancePlace {
    QString serverName;
    QString lockPath;
};
InstancePlace instancePlace(Os os);

// The message a later start sends, and the running program's answer.
inline constexpr char activateMessage[] = "activate\n";
inline constexpr char activatedAnswer[] = "ok\n";
