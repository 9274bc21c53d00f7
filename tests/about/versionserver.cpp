#include "versionserver.h"

#include <QFile>
#include <QFileInfo>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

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
    return QStringLiteral(VARNEK_TESTS_DIR "/about/data/") + name;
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
    m_mode = Mode::fixed;
    m_status = status;
    m_body = body;
}

void VersionServer::respondEndless(const QByteArray& prefix, qint64 limit)
{
    m_mode = Mode::endless;
    m_status = 200;
    m_body = prefix;
    m_limit = limit;
}

void VersionServer::respondSlowly(const QByteArray& body, int intervalMs)
{
    m_mode = Mode::slow;
    m_status = 200;
    m_body = body;
    m_interval = intervalMs;
}

QString VersionServer::url() const
{
    return QStringLiteral("https://127.0.0.1:%1/vnk.json").arg(m_server.serverPort());
}

void VersionServer::serve(QSslSocket* socket)
{
    m_sent = 0;
    m_clientLeft = false;
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    const auto read = [this, socket, buffer, answered]() {
        *buffer += socket->readAll();
        if (*answered || !buffer->contains("\r\n\r\n")) {
            return;
        }
        *answered = true;
        ++m_requests;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        m_lastPath = requestLine.value(1);
        answer(socket);
    };
    connect(socket, &QSslSocket::readyRead, socket, read);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // The request may have come in with the end of the handshake.
    if (socket->bytesAvailable() > 0) {
        read();
    }
}

void VersionServer::answer(QSslSocket* socket)
{
    const QByteArray status = "HTTP/1.1 " + QByteArray::number(m_status) + " Test\r\n"
        + "Content-Type: application/octet-stream\r\n";
    switch (m_mode) {
    case Mode::fixed:
        socket->write(status + "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n"
            + "Connection: close\r\n\r\n" + m_body);
        m_sent = m_body.size();
        socket->disconnectFromHost();
        break;
    case Mode::endless: {
        socket->write(status + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        socket->write(QByteArray::number(m_body.size(), 16) + "\r\n" + m_body + "\r\n");
        m_sent = m_body.size();
        connect(
            socket, &QSslSocket::encryptedBytesWritten, socket, [this, socket]() { streamEndless(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this]() {
            if (m_sent < m_limit) {
                m_clientLeft = true;
            }
        });
        streamEndless(socket);
        break;
    }
    case Mode::slow: {
        socket->write(status + "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n"
            + "Connection: close\r\n\r\n");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer]() {
            if (m_sent >= m_body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(m_body.mid(m_sent, 1));
            ++m_sent;
        });
        connect(socket, &QSslSocket::disconnected, this, [this]() {
            if (m_sent < m_body.size()) {
                m_clientLeft = true;
            }
        });
        timer->start(m_interval);
        break;
    }
    }
}

// Keeps a few chunks in flight, so the stream is as fast as the client reads it.
void VersionServer::streamEndless(QSslSocket* socket)
{
    static const QByteArray chunk(16 * 1024, 'x');
    while (socket->state() == QAbstractSocket::ConnectedState && m_sent < m_limit
        && socket->bytesToWrite() + socket->encryptedBytesToWrite() < 4 * chunk.size()) {
        socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        m_sent += chunk.size();
    }
    if (m_sent >= m_limit && socket->state() == QAbstractSocket::ConnectedState) {
        socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
    }
}
