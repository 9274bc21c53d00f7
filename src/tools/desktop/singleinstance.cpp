#include "tools/desktop/singleinstance.h"

#include "tools/desktop/logcategories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// How long a later start waits for the running program to answer: it may be busy for a moment.
constexpr int answerTimeoutMs = 3000;

} // namespace

SingleInstance::SingleInstance(QString serverName, QString lockPath, QObject* parent)
    : QObject(parent)
    , m_name(std::move(serverName))
    , m_lockPath(std::move(lockPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
    }
}

SingleInstance::Role SingleInstance::claim()
{
    if (m_name.isEmpty()) {
        qCWarning(lcStartup, "no private runtime folder: running without the one-instance guard");
        return Role::Alone;
    }
    // Two starts at the same moment take turns here, so exactly one of them ends up listening. A lock
    // left by a process that died is taken over by QLockFile.
    QLockFile lock(m_lockPath);
    if (!lock.tryLock(answerTimeoutMs * 2)) {
        qCWarning(lcStartup, "the start-up lock %s stays taken", qPrintable(m_lockPath));
    }
    if (handOver()) {
        return Role::HandedOver;
    }
    // Nobody answers: a socket there is what a crashed program left.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        qCWarning(lcStartup, "cannot listen for later starts at %s: %s", qPrintable(m_name),
            qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return Role::Alone;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
    return Role::First;
}

bool SingleInstance::handOver()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(answerTimeoutMs)) {
        return false;
    }
    socket.write(activateMessage);
    socket.waitForBytesWritten(answerTimeoutMs);
    // A program that is there but too busy to answer in time still holds the window: this start ends
    // all the same rather than open a second one.
    if (!socket.waitForReadyRead(answerTimeoutMs)) {
        qCWarning(lcStartup, "the running program did not answer the hand-over");
    }
    qCInfo(lcStartup, "handed over to the running program");
    return true;
}

void SingleInstance::serve()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            if (!socket->canReadLine()) {
                // Only the one short line is expected: anything longer is dropped.
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                }
                return;
            }
            if (socket->readLine(64) == activateMessage) {
                socket->write(activatedAnswer);
                socket->flush();
                Q_EMIT activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

InstancePlace instancePlace(Os os)
{
    switch (os) {
    case Os::Windows: {
        // Pipe names are machine-wide: the user's own profile folder makes the name this user's.
        const QByteArray user
            = QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha256)
                  .toHex()
                  .left(16);
        return { QStringLiteral("varnek-") + QString::fromLatin1(user),
            QDir::temp().filePath(
                QStringLiteral("varnek-") + QString::fromLatin1(user) + QStringLiteral(".lock")) };
    }
    case Os::Linux: {
        // Qt checks that the folder is this user's alone (and makes a private one when none is set).
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty()) {
            return {};
        }
        const QDir dir(runtime);
        return { dir.filePath(QStringLiteral("varnek.socket")), dir.filePath(QStringLiteral("varnek.lock")) };
    }
    }
    return {};
}
