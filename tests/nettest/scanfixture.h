#pragma once

#include "golibfile.h"
#include "pingtext.h"
#include "programstate.h"
#include "testutil.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/controllers/scancontrol.h"
#include "tools/networkscanner.h"
#include "tools/registry.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Texts in failure messages.
inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}

// The scanner with the process-wide controller; the native library this build made is put where the
// program looks for it. Every worker still running ends with the test.
class ScanTest : public VarnekTest {
protected:
    void SetUp() override
    {
        controller = Registry::put<NetworktestController>(NetworktestController::tag);
        const QString built = builtGolibFile();
        ASSERT_FALSE(built.isEmpty()) << "the native library is not built";
        QDir(workDir()).mkpath(QStringLiteral("golib"));
        ASSERT_TRUE(QFile::copy(built, QDir(workDir()).filePath(QStringLiteral("golib/golib.a"))));
    }
    void TearDown() override { controller->endScanWorkers(); }

    bool waitForText(const QString& text, int ms = 15000)
    {
        return waitUntil([&] { return controller->outputText().contains(text); }, ms);
    }
    // The lines of the output, without the empty one the first report starts with.
    QStringList outputLines() const
    {
        QStringList lines = controller->outputText().split(u'\n');
        if (!lines.isEmpty() && lines.first().isEmpty()) {
            lines.removeFirst();
        }
        return lines;
    }

    NetworktestController* controller = nullptr;
};

// A listener on a loopback address and a port of its own choosing.
inline std::unique_ptr<QTcpServer> listenOn(const QString& address = QStringLiteral("127.0.0.1"))
{
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress(address), 0)) {
        return nullptr;
    }
    return server;
}

// A loopback port nothing listens on (it was free a moment ago).
inline QString closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const QString port = QString::number(server.serverPort());
    server.close();
    return port;
}
