#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>

// An HTTPS server on 127.0.0.1 answering every GET with one fixed response. Its certificate is issued
// by a test CA that only the tests trust (tests/about/data).
class VersionServer : public QObject {
    Q_OBJECT
public:
    VersionServer();

    bool listen();
    void respond(int status, const QByteArray& body);
    // Answers 200 with a chunked body that starts with prefix and goes on with "x" until the client
    // leaves or limit bytes were sent.
    void respondEndless(const QByteArray& prefix, qint64 limit);
    // Answers 200 with body, one byte every intervalMs.
    void respondSlowly(const QByteArray& body, int intervalMs);
    QString url() const;
    quint16 port() const { return m_server.serverPort(); }
    int requests() const { return m_requests; }
    QByteArray lastPath() const { return m_lastPath; }
    // Body bytes handed to the connection so far, and whether the client closed it first.
    qint64 bodyBytesSent() const { return m_sent; }
    bool clientLeft() const { return m_clientLeft; }

    static QString dataFile(const QString& name);
    static QList<QSslCertificate> testCa();

private:
    enum class Mode { fixed, endless, slow };
    void serve(QSslSocket* socket);
    void answer(QSslSocket* socket);
    void streamEndless(QSslSocket* socket);

    QSslServer m_server;
    int m_status = 200;
    QByteArray m_body;
    int m_requests = 0;
    QByteArray m_lastPath;
    Mode m_mode = Mode::fixed;
    qint64 m_limit = 0;
    int m_interval = 0;
    qint64 m_sent = 0;
    bool m_clientLeft = false;
};
