#pragma once

#include "programstate.h"
#include "testutil.h"
#include "tools/context.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/versioncheck.h"
#include "tools/registry.h"
#include "versionserver.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpServer>

#include <gtest/gtest.h>

// The test version server, the one "config" controller, and what the version check reports; the
// check must never report an error.
class VersionFixture : public VarnekTest {
protected:
    void SetUp() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(QSslSocket::supportsSsl()) << "no TLS backend";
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

    void check() { runTask(getVersion(Context(), server.url(), VersionServer::testCa())); }
    void checkVersion(const QByteArray& version)
    {
        server.respond(200, document(version));
        check();
    }
    // A check against a loopback port where nothing listens.
    static void checkUnreachable()
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
        const quint16 port = closed.serverPort();
        closed.close();
        runTask(getVersion(
            Context(), QStringLiteral("https://127.0.0.1:%1/vnk.json").arg(port), VersionServer::testCa()));
    }

    static inline const QString description = QStringLiteral("修复若干问题");
    static inline const QString url1 = QStringLiteral("https://one.example/v.zip");
    static inline const QString url2 = QStringLiteral("https://two.example/v.zip");

    VersionServer server;
    ConfigController* config = nullptr;
};
