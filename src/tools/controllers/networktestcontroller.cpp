#include "tools/controllers/networktestcontroller.h"

#include "tools/networkscanner.h"
#include "tools/pingseries.h"
#include "tools/shell/process.h"
#include "tools/tasks.h"

const QString NetworktestController::helpText
    = QStringLiteral("\n\n"
                     "    常用端口列表: 21,22,23,80,443,1080,1433,1521,3306,3389,8080\n"
                     "    自定义端口使用半角' , '分割,连续端口使用' - ',支持混用,例:21,22,80,100-200\n"
                     "    默认每秒100线程\n"
                     "    多线程时内存占用较大,慎用大范围扫描");

NetworktestController::NetworktestController(QObject* parent)
    : Controller(parent)
    , m_pingSeries(std::make_unique<PingSeries>())
{
}

NetworktestController::~NetworktestController()
{
    endScanWorkers();
    // The program is ending: a ping still running goes with it (an endless one would run on alone).
    if (m_ping && m_ping->state() == Process::State::Running) {
        m_ping->stop();
    }
}

void NetworktestController::replaceOutput(const QString& text)
{
    m_output = text;
    ++m_outputGeneration;
}

void NetworktestController::appendOutput(QStringView text)
{
    m_output += text;
}

std::optional<QStringView> NetworktestController::outputSince(const OutputMark& mark) const
{
    if (mark.generation != m_outputGeneration || mark.length < 0 || mark.length > m_output.size()) {
        return std::nullopt;
    }
    return QStringView(m_output).sliced(mark.length);
}

void NetworktestController::upState()
{
    update({ QStringLiteral("pingtest") });
}

void NetworktestController::upStatesan()
{
    update({ QStringLiteral("ipsan") });
}

void NetworktestController::upStateOutPut()
{
    update({ QStringLiteral("testoutput") });
}

bool NetworktestController::startPing(Context context, PingOptions typed)
{
    typed.loop = pingLoop;
    typed.setSource = pingSetSource;
    typed.noFragment = pingNoFragment;
    if (const std::optional<QString> refusal = checkPingOptions(typed)) {
        reportError(context, *refusal);
        return false;
    }
    pingRunning = true;
    pingTarget = typed.target;
    pingCount = typed.count;
    pingSize = typed.size;
    pingTimeout = typed.timeout;
    pingTtl = typed.ttl;
    pingSource = typed.source;
    upState();
    startDetached(pingTest(std::move(context)), "ping");
    return true;
}

QCoro::Task<void> NetworktestController::pingTest(Context context)
{
    PingOptions options;
    options.target = pingTarget;
    options.loop = pingLoop;
    options.count = pingCount;
    options.size = pingSize;
    options.timeout = pingTimeout;
    options.ttl = pingTtl;
    options.setSource = pingSetSource;
    options.source = pingSource;
    options.noFragment = pingNoFragment;
    const Os os = m_pingOs;

    replaceOutput(QStringLiteral("开始时间： "));
    upStateOutPut();
    m_lines = PingLineHandler();
    m_pingSeries->start(m_clock->now());

    // The process belongs to this run, not to the controller: a run outlived by its controller ends
    // its ping and touches nothing else.
    QPointer<NetworktestController> self(this);
    auto process = std::make_unique<Process>(pingCommand(options, os));
    auto reader = std::make_shared<PingOutputReader>(os);
    connect(process.get(), &Process::standardOutput, this,
        [this, reader](const QByteArray& chunk) { showPingOutput(reader->read(chunk)); });
    if (!co_await process->start()) {
        if (self) {
            reportError(context, QStringLiteral("启动程序出错,error:") + process->errorString());
            pingRunning = false;
            upState();
        }
        co_return;
    }
    m_ping = process.get();
    pingPid = process->processId();
    const qint64 pid = pingPid;
    const int exitCode = pingExitCode(co_await process->waitForExit(), os);
    if (!self) {
        co_return;
    }
    showPingOutput(reader->finish());
    // A ping the user stopped, or one followed by another, has been dealt with already.
    if ((exitCode == 0 || exitCode == 1 || exitCode == -1) && pingPid == pid) {
        pingEnded();
    }
}

void NetworktestController::showPingOutput(const QString& piece)
{
    if (piece.isEmpty()) {
        return;
    }
    const QDateTime now = m_clock->now();
    m_pingSeries->read(piece, now);
    if (const std::optional<QString> text = m_lines.handle(piece, timestampText(now))) {
        appendOutput(*text);
        upStateOutPut();
    }
}

void NetworktestController::pingEnded()
{
    pingRunning = false;
    upState();
    pingPid = 0;
}

void NetworktestController::stopProcess()
{
    // Only the ping this tool started and that still runs is ended: an id kept after its process
    // ended may already name another program.
    if (m_ping && m_ping->state() == Process::State::Running && m_ping->processId() == pingPid
        && m_ping->stop()) {
        // What it still writes on its way out belongs to no run any more.
        disconnect(m_ping, nullptr, this, nullptr);
        appendOutput(timestampText(m_clock->now()) + QStringLiteral("  进程结束成功."));
        pingEnded();
    } else {
        appendOutput(QStringLiteral("进程结束错误."));
        // A ping that ended with an unusual exit code is gone all the same: let the tool start again.
        if (pingRunning && (!m_ping || m_ping->state() != Process::State::Running)) {
            pingEnded();
        }
    }
    upStateOutPut();
}
