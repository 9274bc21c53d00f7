#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// The Windows build's test version server. Its tests run under Wine, whose schannel can be a TLS client
// but cannot load a server's private key, nor CA certificates handed to one request (it imports them as
// PKCS#12 and takes none without a key). So the server (versionserver.h) runs as the Linux program
// host/main.cpp, driven over a control connection on 127.0.0.1, and the test CA is trusted through the
// prefix's root store while the test runs. The same calls as VersionServer; the client under test is
// the program's own.
class HostVersionServer {
public:
    HostVersionServer();
    ~HostVersionServer();

    // Empty when the build was given the Linux program (scripts/build-windows.sh builds it), else why not.
    static QString missing();

    bool listen();
    void respond(int status, const QByteArray& body);
    void respondEndless(const QByteArray& prefix, qint64 limit);
    void respondSlowly(const QByteArray& body, int intervalMs);
    QString url() const;
    int requests();
    QByteArray lastPath();
    qint64 bodyBytesSent();
    bool clientLeft();

    // The test CA, trusted from now until the server goes (see above).
    QList<QSslCertificate> testCa();

private:
    struct Stats {
        int requests = 0;
        qint64 sent = 0;
        bool clientLeft = false;
        QByteArray lastPath;
    };
    QByteArray ask(const QByteArray& line);
    void command(const QByteArray& line);
    Stats stats();

    QTcpServer m_control;
    std::unique_ptr<QTcpSocket> m_socket;
    quint16 m_port = 0;
};
