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
    QString url() const;
    int requests() const { return m_requests; }
    QByteArray lastPath() const { return m_lastPath; }

    static QString dataFile(const QString& name);
    static QList<QSslCertificate> testCa();

private:
    void serve(QSslSocket* socket);

    QSslServer m_server;
    int m_status = 200;
    QByteArray m_body;
    int m_requests = 0;
    QByteArray m_lastPath;
};
