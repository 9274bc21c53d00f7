#pragma once

#include "searchengine/everything.h"

#include "protocol.h"
#include "runtime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The engine this build made, pointed at a folder and a runtime folder of the test's own through the
// environment it inherits from the test.
namespace enginetest {

inline void writeFile(const QString& path, qint64 bytes = 0)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    if (bytes > 0) {
        file.write(QByteArray(bytes, 'x'));
    }
}

using searchd::connectSocket;

// The process id of the engine that answers at path; 0 when none does.
inline pid_t enginePid(const std::string& path)
{
    int fd = connectSocket(path);
    if (fd < 0) {
        return 0;
    }
    ucred peer {};
    socklen_t size = sizeof peer;
    bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    close(fd);
    return known ? peer.pid : 0;
}

// Sends one request without a body of its own (status, quit); the reply, if any.
inline std::optional<std::string> ask(const std::string& path, searchd::Op op)
{
    int fd = connectSocket(path);
    if (fd < 0) {
        return std::nullopt;
    }
    searchd::setSocketTimeouts(fd, 5000);
    const std::string framed = searchd::bareRequest(op);
    searchd::writeFully(fd, framed.data(), framed.size());
    std::string reply;
    bool got = searchd::readMessage(fd, reply, 1 << 20);
    close(fd);
    return got ? std::optional<std::string>(reply) : std::nullopt;
}

struct EngineStatus {
    bool ready = false;
    uint64_t names = 0, overhead = 0, nameBytes = 0;
};

inline std::optional<EngineStatus> status(const std::string& path)
{
    auto reply = ask(path, searchd::Op::status);
    if (!reply) {
        return std::nullopt;
    }
    searchd::Reader r(*reply);
    EngineStatus s;
    if (r.u32() != searchd::protocolMagic) {
        return std::nullopt;
    }
    s.ready = r.u32() == 1;
    s.names = r.u64();
    s.overhead = r.u64();
    s.nameBytes = r.u64();
    return s;
}

// Points the engine of this process at root, with its socket in a runtime folder of its own.
class Engine {
public:
    explicit Engine(const QString& root)
        : m_oldRuntime(qgetenv("XDG_RUNTIME_DIR"))
        , m_oldHome(qgetenv("VARNEK_SEARCHD_HOME"))
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qputenv("VARNEK_SEARCHD_HOME", root.toUtf8());
    }
    ~Engine()
    {
        stop();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        qputenv("VARNEK_SEARCHD_HOME", m_oldHome);
    }
    std::string socket() const
    {
        return (m_runtime.path() + QStringLiteral("/varnek-searchd.socket")).toStdString();
    }
    QString runtimeDir() const { return m_runtime.path(); }

    // Waits until the engine has read every folder once.
    bool waitReady(int milliseconds = 10000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until) {
            if (auto s = status(socket()); s && s->ready) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void stop()
    {
        ask(socket(), searchd::Op::quit);
        // The engine removes its socket as it leaves.
        for (int i = 0; i < 200 && QFile::exists(QString::fromStdString(socket())); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
    QByteArray m_oldHome;
};

} // namespace enginetest
