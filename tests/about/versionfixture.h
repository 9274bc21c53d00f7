#pragma once

#include "programstate.h"
#include "testutil.h"
#include "tools/context.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/versioncheck.h"
#include "tools/registry.h"
#include "versionserver.h"
#ifdef _WIN32
#include "hostversionserver_windows.h"
#endif

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpServer>

#include <gtest/gtest.h>

// Under Wine the test process cannot serve TLS: the Windows build's server runs beside it
// (hostversionserver_windows.h says why). The client, the program's own, is the same.
#ifdef _WIN32
using TestVersionServer = HostVersionServer;
inline QString testServerMissing()
{
    return HostVersionServer::missing();
}
#else
using TestVersionServer = VersionServer;
inline QString testServerMissing()
{
    return {};
}
#endif

// The test version server, the one "config" controller, and what the version check reports; the
// check must never report an error.
class VersionFixture : public VarnekTest {
protected:
    void SetUp() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(QSslSocket::supportsSsl()) << "no TLS backend";
        if (const QString missing = testServerMissing(); !missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString();
        }
        ASSERT_TRUE(server.listen());
        config = Registry::put<ConfigController>(ConfigController::tag);
    }
    void TearDown() override { EXPECT_TRUE(errors.isEmpty()); }

    // A fresh start: a new controller, nothing announced yet.
    void restart()
    {
        Registry::clear();
        config = Registry::put<ConfigController>(ConfigController::tag);
        notices.clear();
    }

    // A version document with the details below.
    static QByteArray document(const QByteArray& version)
    {
        return R"({"version":)" + version + R"(,"contexts":{"description":")" + description.toUtf8()
            + R"(","upgradeurl1":")" + url1.toUtf8() + R"(","upgradeurl2":")" + url2.toUtf8() + R"("}})";
    }

    void check() { runTask(getVersion(Context(), server.url(), server.testCa())); }
    void checkVersion(const QByteArray& version)
    {
        server.respond(200, document(version));
        check();
    }
    // A check against a loopback port where nothing listens.
    void checkUnreachable()
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
        const quint16 port = closed.serverPort();
        closed.close();
        runTask(getVersion(
            Context(), QStringLiteral("https://127.0.0.1:%1/vnk.json").arg(port), server.testCa()));
    }

    static inline const QString description = QStringLiteral("修复若干问题");
    static inline const QString url1 = QStringLiteral("https://one.example/v.zip");
    static inline const QString url2 = QStringLiteral("https://two.example/v.zip");

    TestVersionServer server;
    ConfigController* config = nullptr;
};
