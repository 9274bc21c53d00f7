#include "tools/nettestwindows.h"

#include "tools/launch/nettest.h"
#include "tools/launch/openurl.h"
#include "tools/platform/consoleforms.h"
#include "tools/shell/process.h"
#include "tools/tasks.h"

#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

constexpr int probeCount = 5;
constexpr auto probePause = 200ms;

const QString pingUpdate = QStringLiteral("pingtest");
const QString tcpUpdate = QStringLiteral("tcptest");

// Diagnostic lines go to standard output, as the program's other ones do.
void printLine(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool isSettled(const QAbstractSocket* socket)
{
    const QAbstractSocket::SocketState state = socket->state();
    return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
}

// Waits until a connecting socket is connected or has given up, and yields the moment it did. The
// caller resumes from the event loop, never from inside the socket's own signal, so it may destroy the
// socket at once.
struct SocketSettled {
    QAbstractSocket* socket;
    std::chrono::steady_clock::time_point at {};

    bool await_ready()
    {
        at = std::chrono::steady_clock::now();
        return isSettled(socket);
    }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(socket, &QAbstractSocket::stateChanged, socket,
            [this, waiting, connection](QAbstractSocket::SocketState) {
                if (!isSettled(socket)) {
                    return;
                }
                at = std::chrono::steady_clock::now();
                QObject::disconnect(*connection);
                QMetaObject::invokeMethod(
                    socket, [waiting]() { waiting.resume(); }, Qt::QueuedConnection);
            });
    }
    std::chrono::steady_clock::time_point await_resume() const { return at; }
};

} // namespace

TestDataControl::TestDataControl(QObject* parent)
    : Controller(parent)
{
}

TestDataControl::~TestDataControl()
{
    // The program is ending: a command the window still follows goes with it.
    stopCmmdFunc();
}

QCoro::Task<void> TestDataControl::cmmdFunc(QString program, QStringList arguments)
{
    Command command;
    command.program = std::move(program);
    command.arguments = std::move(arguments);
    return cmmdFunc(std::move(command));
}

QCoro::Task<void> TestDataControl::cmmdFunc(Command command)
{
    QPointer<TestDataControl> self(this);
    const quint64 run = ++m_run;
    cmdOutput.clear();

    // The process belongs to this run: it ends with the program, or with this task when the
    // controller is gone first.
    auto process = std::make_unique<Process>(std::move(command));
    auto decoder = std::make_shared<ConsoleStreamDecoder>(m_os);
    connect(process.get(), &Process::standardOutput, this, [this, run, decoder](const QByteArray& chunk) {
        const QString piece = decoder->decode(chunk);
        if (run != m_run || piece.isEmpty()) {
            return;
        }
        cmdOutput += piece;
        update({ pingUpdate });
    });
    m_command = process.get();
    const bool started = co_await process->start();
    if (!self) {
        co_return;
    }
    if (!started) {
        printLine(QStringLiteral("启动程序出错: ") + process->command().shownText()
            + QStringLiteral(", error: ") + process->errorString());
    }
    if (run == m_run) {
        cmdPid = process->processId();
        update({ pingUpdate });
    }
    if (started) {
        co_await process->waitForExit();
    }
}

void TestDataControl::stopCmmdFunc()
{
    // Only the command started last, and only while it runs: a kept id may name another program by now.
    if (m_command && m_command->state() == Process::State::Running) {
        m_command->stop();
    }
}

QCoro::Task<void> TestDataControl::tcpPingUpdata(QString host, QString port)
{
    QPointer<TestDataControl> self(this);
    const std::shared_ptr<Clock> clock = m_clock;
    tcpOutput = QStringLiteral("检测中...");
    const QString lineStart = u'\n' + host + QStringLiteral(" 地址上的 ") + port;
    const std::optional<quint16> number = probePort(port);
    for (int i = 0; i < probeCount; ++i) {
        std::optional<qint64> delay;
        if (number) {
            delay = co_await tcpProbe(host, *number);
            if (!self) {
                co_return;
            }
        }
        if (!delay) {
            tcpOutput += lineStart + QStringLiteral(" 端口未开放");
            break;
        }
        tcpOutput
            += lineStart + QStringLiteral(" 端口开放.延迟:") + QString::number(*delay) + QStringLiteral("ms");
        co_await clock->sleep(probePause);
        if (!self) {
            co_return;
        }
    }
    tcpOutput += QStringLiteral("\n检测完成...");
    update({ tcpUpdate });
}

QCoro::Task<std::optional<qint64>> tcpProbe(QString host, quint16 port)
{
    QTcpSocket socket;
    const auto started = std::chrono::steady_clock::now();
    socket.connectToHost(host, port);
    const std::chrono::steady_clock::time_point settled = co_await SocketSettled { &socket };
    if (socket.state() != QAbstractSocket::ConnectedState) {
        co_return std::nullopt;
    }
    socket.abort();
    co_return std::chrono::duration_cast<std::chrono::milliseconds>(settled - started).count();
}

std::optional<quint16> probePort(const QString& text)
{
    if (text.isEmpty() || text.size() > 5
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    const int value = text.toInt();
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return quint16(value);
}

std::optional<QString> quickButtonRefusal(QuickButton button, const QuickInputs& inputs)
{
    switch (button) {
    case QuickButton::PortTest:
        if (inputs.target.isEmpty() || inputs.port.isEmpty()) {
            return QStringLiteral("目标地址或端口不能为空!");
        }
        if (!probePort(inputs.port)) {
            return QStringLiteral("端口填写错误!");
        }
        return std::nullopt;
    case QuickButton::Ping:
    case QuickButton::Ssh:
    case QuickButton::RemoteDesktop:
    case QuickButton::Telnet:
        if (inputs.target.isEmpty()) {
            return QStringLiteral("目标地址或域名不能为空!");
        }
        return std::nullopt;
    case QuickButton::Trace:
    case QuickButton::Sftp:
    case QuickButton::Scp:
    case QuickButton::Ftp:
    case QuickButton::Https:
    case QuickButton::Http:
        if (inputs.target.isEmpty()) {
            return QStringLiteral("ip地址或域名不能为空!");
        }
        return std::nullopt;
    }
    return std::nullopt;
}

Command quickButtonCommand(QuickButton button, const QString& target, Os os)
{
    return button == QuickButton::Trace ? traceRouteCommand(target, os) : quickPingCommand(target, os);
}

void startQuickLogin(Context context, LaunchSettings settings, QuickButton button, QuickInputs in)
{
    const char* const what = "quick login";
    switch (button) {
    case QuickButton::Ssh:
        startDetached(
            terminalRun(context, settings, QStringLiteral("SSH"), in.target, in.port, in.user, in.password),
            what);
        break;
    case QuickButton::RemoteDesktop:
        startDetached(mstscStart(context, settings, in.target, in.port, in.user, in.password), what);
        break;
    case QuickButton::Telnet:
        startDetached(terminalRun(context, settings, QStringLiteral("TELNET"), in.target, in.port, in.user,
                          in.password),
            what);
        break;
    case QuickButton::Sftp:
        startDetached(
            winSCPClient(context, settings, QStringLiteral("sftp"), in.target, in.port, in.user, in.password),
            what);
        break;
    case QuickButton::Scp:
        startDetached(
            winSCPClient(context, settings, QStringLiteral("scp"), in.target, in.port, in.user, in.password),
            what);
        break;
    case QuickButton::Ftp:
        startDetached(
            winSCPClient(context, settings, QStringLiteral("ftp"), in.target, in.port, in.user, in.password),
            what);
        break;
    case QuickButton::Https:
        startDetached(openHttpsUrl(context, in.target, in.port), what);
        break;
    case QuickButton::Http:
        startDetached(openHttpUrl(context, in.target, in.port), what);
        break;
    case QuickButton::Ping:
    case QuickButton::PortTest:
    case QuickButton::Trace:
        break;
    }
}
