#include "hostversionserver_windows.h"
#include "versionserver.h"

#include <QHostAddress>
#include <QProcess>

#include <gtest/gtest.h>

#include <windows.h>

#include <wincrypt.h>

namespace {

#ifdef VARNEK_HOST_VERSIONSERVER
const char* const program = VARNEK_HOST_VERSIONSERVER;
#else
const char* const program = "";
#endif

constexpr int answerTimeoutMs = 20000;

// The current user's root certificates in the prefix's registry, which the default chain engine trusts.
// The registry's store itself: a deletion through the system store (a collection over it) is not
// written back under Wine.
HCERTSTORE openRootStore()
{
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
}

void untrust(const QList<QSslCertificate>& certificates)
{
    HCERTSTORE store = openRootStore();
    if (!store) {
        return;
    }
    for (const QSslCertificate& certificate : certificates) {
        const QByteArray der = certificate.toDer();
        PCCERT_CONTEXT wanted = CertCreateCertificateContext(
            X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.constData()), DWORD(der.size()));
        if (!wanted) {
            continue;
        }
        // Each deletion frees the context it was given.
        while (PCCERT_CONTEXT found
            = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr)) {
            CertDeleteCertificateFromStore(found);
        }
        CertFreeCertificateContext(wanted);
    }
    CertCloseStore(store, 0);
}

bool trust(const QList<QSslCertificate>& certificates)
{
    HCERTSTORE store = openRootStore();
    if (!store) {
        return false;
    }
    bool added = true;
    for (const QSslCertificate& certificate : certificates) {
        const QByteArray der = certificate.toDer();
        added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                    reinterpret_cast<const BYTE*>(der.constData()), DWORD(der.size()),
                    CERT_STORE_ADD_REPLACE_EXISTING, nullptr)
            && added;
    }
    CertCloseStore(store, 0);
    return added;
}

} // namespace

// A test that ended early may have left the CA in the prefix: a check meant to find it untrusted
// would not.
HostVersionServer::HostVersionServer()
{
    untrust(VersionServer::testCa());
}

HostVersionServer::~HostVersionServer()
{
    untrust(VersionServer::testCa());
    // The program ends with its control connection.
    if (m_socket) {
        m_socket->disconnectFromHost();
    }
}

QList<QSslCertificate> HostVersionServer::testCa()
{
    const QList<QSslCertificate> ca = VersionServer::testCa();
    EXPECT_TRUE(trust(ca)) << "cannot add the test CA to the prefix's root store";
    return ca;
}

QString HostVersionServer::missing()
{
    if (program[0] != '\0') {
        return {};
    }
    return QStringLiteral("the Windows build serves the version check's TLS from a Linux program, and this "
                          "build was not given one (scripts/build-windows.sh builds it)");
}

bool HostVersionServer::listen()
{
    if (!missing().isEmpty() || !m_control.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        return false;
    }
    // A Linux program started from Wine runs beside it, untracked: detached, it ends by itself.
    if (!QProcess::startDetached(QString::fromUtf8(program), { QString::number(m_control.serverPort()) })) {
        ADD_FAILURE() << "cannot start " << program;
        return false;
    }
    if (!m_control.waitForNewConnection(answerTimeoutMs)) {
        ADD_FAILURE() << program << " did not connect";
        return false;
    }
    m_socket.reset(m_control.nextPendingConnection());
    m_socket->setParent(nullptr);
    const QByteArray greeting = ask({});
    if (!greeting.startsWith("port ")) {
        ADD_FAILURE() << program << " said " << greeting.constData();
        return false;
    }
    m_port = greeting.mid(5).toUShort();
    return m_port != 0;
}

// Sends a line (none when empty) and waits for the answer's line.
QByteArray HostVersionServer::ask(const QByteArray& line)
{
    if (!m_socket) {
        return {};
    }
    if (!line.isEmpty()) {
        m_socket->write(line + '\n');
    }
    while (!m_socket->canReadLine()) {
        if (!m_socket->waitForReadyRead(answerTimeoutMs)) {
            ADD_FAILURE() << "no answer from " << program << " to " << line.left(40).constData();
            return {};
        }
    }
    return m_socket->readLine().trimmed();
}

void HostVersionServer::command(const QByteArray& line)
{
    const QByteArray answer = ask(line);
    EXPECT_EQ(answer, "ok") << line.left(40).constData();
}

void HostVersionServer::respond(int status, const QByteArray& body)
{
    command("respond " + QByteArray::number(status) + ' ' + body.toBase64());
}

void HostVersionServer::respondEndless(const QByteArray& prefix, qint64 limit)
{
    command("endless " + QByteArray::number(limit) + ' ' + prefix.toBase64());
}

void HostVersionServer::respondSlowly(const QByteArray& body, int intervalMs)
{
    command("slow " + QByteArray::number(intervalMs) + ' ' + body.toBase64());
}

QString HostVersionServer::url() const
{
    return QStringLiteral("https://127.0.0.1:%1/vnk.json").arg(m_port);
}

HostVersionServer::Stats HostVersionServer::stats()
{
    const QList<QByteArray> words = ask("stats").split(' ');
    if (words.value(0) != "stats") {
        ADD_FAILURE() << "no statistics from " << program;
        return {};
    }
    return { words.value(1).toInt(), words.value(2).toLongLong(), words.value(3) == "1",
        QByteArray::fromBase64(words.value(4)) };
}

int HostVersionServer::requests()
{
    return stats().requests;
}

QByteArray HostVersionServer::lastPath()
{
    return stats().lastPath;
}

qint64 HostVersionServer::bodyBytesSent()
{
    return stats().sent;
}

bool HostVersionServer::clientLeft()
{
    return stats().clientLeft;
}
