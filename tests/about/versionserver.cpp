#include "versionserver.h"

#include <QFile>
#include <QFileInfo>
#include <QSslKey>
#include <QSslSocket>

VersionServer::VersionServer()
{
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this]() {
        while (m_server.hasPendingConnections()) {
            if (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
                serve(socket);
            }
        }
    });
}

QString VersionServer::dataFile(const QString& name)
{
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data/") + name;
}

QList<QSslCertificate> VersionServer::testCa()
{
    return QSslCertificate::fromPath(dataFile(QStringLiteral("test-ca.pem")));
}

bool VersionServer::listen()
{
    QFile keyFile(dataFile(QStringLiteral("test-server-key.pem")));
    if (!keyFile.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QSslKey key(&keyFile, QSsl::Ec);
    const QList<QSslCertificate> certificate
        = QSslCertificate::fromPath(dataFile(QStringLiteral("test-server-cert.pem")));
    if (key.isNull() || certificate.size() != 1) {
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate.first());
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    m_server.setSslConfiguration(configuration);
    return m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

void VersionServer::respond(int status, const QByteArray& body)
{
    m_status = status;
    m_body = body;
}

QString VersionServer::url() const
{
    return QStringLiteral("https://127.0.0.1:%1/vnk.json").arg(m_server.serverPort());
}

void VersionServer::serve(QSslSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    const auto read = [this, socket, buffer]() {
        *buffer += socket->readAll();
        if (!buffer->contains("\r\n\r\n")) {
            return;
        }
        ++m_requests;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        m_lastPath = requestLine.value(1);
        QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) + " Test\r\n"
            + "Content-Type: application/octet-stream\r\n" + "Content-Length: "
            + QByteArray::number(m_body.size()) + "\r\n" + "Connection: close\r\n\r\n" + m_body;
        socket->write(response);
        socket->disconnectFromHost();
    };
    connect(socket, &QSslSocket::readyRead, socket, read);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // The request may have come in with the end of the handshake.
    if (socket->bytesAvailable() > 0) {
        read();
    }
}
