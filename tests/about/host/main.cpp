// The version check's test server as a program of its own, for the Windows build's tests under Wine:
// Wine's schannel can be a TLS client but cannot load a server's private key, so this Linux program
// serves TLS on 127.0.0.1 while the test process under Wine stays the client.
//
// It is started with the port of a control listener of the test on 127.0.0.1, connects to it, says
// "port N" (its TLS port) and then answers one line for each line it is sent:
//   respond STATUS BODY     -> ok        (BODY: base64)
//   endless LIMIT PREFIX    -> ok
//   slow INTERVAL BODY      -> ok
//   stats                   -> stats REQUESTS BODYBYTESSENT CLIENTLEFT LASTPATH (LASTPATH: base64)
// It ends when the control connection ends, or when none was made in time.
#include "versionserver.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

QByteArray answer(VersionServer& server, const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray command = words.value(0);
    const auto decoded = [&words](int i) { return QByteArray::fromBase64(words.value(i)); };
    if (command == "respond" && words.size() >= 2) {
        server.respond(words[1].toInt(), decoded(2));
    } else if (command == "endless" && words.size() >= 2) {
        server.respondEndless(decoded(2), words[1].toLongLong());
    } else if (command == "slow" && words.size() >= 2) {
        server.respondSlowly(decoded(2), words[1].toInt());
    } else if (command == "stats") {
        return "stats " + QByteArray::number(server.requests()) + ' '
            + QByteArray::number(server.bodyBytesSent()) + ' ' + (server.clientLeft() ? '1' : '0') + ' '
            + server.lastPath().toBase64();
    } else {
        return "error unknown command";
    }
    return "ok";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool valid = false;
    const quint16 controlPort = app.arguments().value(1).toUShort(&valid);
    if (!valid || controlPort == 0) {
        std::fprintf(stderr, "usage: %s CONTROL-PORT\n", argv[0]);
        return 2;
    }
    VersionServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "varnek_versionserver: cannot serve TLS\n");
        return 1;
    }
    QTcpSocket control;
    QByteArray pending;
    QObject::connect(&control, &QTcpSocket::connected, &control,
        [&]() { control.write("port " + QByteArray::number(server.port()) + '\n'); });
    QObject::connect(&control, &QTcpSocket::readyRead, &control, [&]() {
        pending += control.readAll();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            control.write(answer(server, line) + '\n');
        }
    });
    QObject::connect(&control, &QTcpSocket::disconnected, &app, &QCoreApplication::quit);
    QObject::connect(&control, &QTcpSocket::errorOccurred, &app, [&]() { app.exit(1); });
    control.connectToHost(QHostAddress(QHostAddress::LocalHost), controlPort);
    // A test that died before it connected leaves nothing running.
    QTimer::singleShot(60000, &app, [&]() {
        if (control.state() != QAbstractSocket::ConnectedState) {
            app.exit(1);
        }
    });
    return app.exec();
}
