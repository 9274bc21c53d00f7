#include "tools/shell/process.h"

#include "tools/shell/shell.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <QCoro/QCoroSignal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#endif
#endif

ProcessStartError::ProcessStartError(const QString& cause)
    : std::runtime_error(cause.toStdString())
{
}

DirectProcess::DirectProcess(QObject* parent)
    : QObject(parent)
{
}

DirectProcess::~DirectProcess()
{
    if (m_process) {
        // The QProcess, a child of ours, ends the program when it is destroyed; nobody listens any more.
        m_process->disconnect(this);
    }
}

void DirectProcess::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

void DirectProcess::releaseProcess()
{
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
}

QCoro::Task<bool> DirectProcess::start(QString program, QStringList arguments)
{
    if (m_state != State::NotStarted) {
        m_errorString = QStringLiteral("already started");
        co_return false;
    }
    const QString path = findProgram(program);
    if (path.isEmpty()) {
        m_errorString = QStringLiteral("program not found");
        setState(State::FailedToStart);
        co_return false;
    }

    m_process = new QProcess(this);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    setProcessCommand(*m_process, path, arguments);
    connect(m_process, &QProcess::readyReadStandardOutput, this,
        [this] { Q_EMIT standardOutput(m_process->readAllStandardOutput()); });
    connect(m_process, &QProcess::started, this, [this] {
        m_pid = m_process->processId();
        setState(State::Running);
    });
    connect(m_process, &QProcess::finished, this,
        [this](int exitCode, QProcess::ExitStatus status) { onFinished(exitCode, int(status)); });
    connect(m_process, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) { onErrorOccurred(int(error)); });
    setState(State::Starting);
    m_process->start(QIODevice::ReadOnly);

    // The signals that move the state on arrive queued, so none is missed between check and await.
    while (m_state == State::Starting) {
        co_await qCoro(this, &DirectProcess::stateChanged);
    }
    co_return m_state == State::Running || m_state == State::Exited;
}

void DirectProcess::onFinished(int exitCode, int exitStatus)
{
    const QByteArray rest = m_process->readAllStandardOutput();
    if (!rest.isEmpty()) {
        Q_EMIT standardOutput(rest);
    }
#ifdef Q_OS_WIN
    m_exitCode = exitCode;
    Q_UNUSED(exitStatus)
#else
    // QProcess reports the signal's number for a program a signal ended.
    m_exitCode = exitStatus == QProcess::CrashExit ? -exitCode : exitCode;
#endif
    releaseProcess();
    setState(State::Exited);
    Q_EMIT finished(m_exitCode);
}

void DirectProcess::onErrorOccurred(int error)
{
    // A crash is followed by finished(); only a failed start ends here.
    if (error != QProcess::FailedToStart) {
        return;
    }
    m_errorString = m_process->errorString();
    releaseProcess();
    setState(State::FailedToStart);
}

QCoro::Task<int> DirectProcess::waitForExit()
{
    while (m_state == State::Starting || m_state == State::Running) {
        co_await qCoro(this, &DirectProcess::stateChanged);
    }
    if (m_state != State::Exited) {
        throw ProcessStartError(m_errorString.isEmpty() ? QStringLiteral("not started") : m_errorString);
    }
    co_return m_exitCode;
}

bool killProcessById(qint64 pid)
{
    // 0 and negative ids name process groups (-1 every process we may signal): never those.
    if (pid <= 0) {
        return false;
    }
#ifdef Q_OS_WIN
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!handle) {
        return false;
    }
    const BOOL ended = TerminateProcess(handle, UINT(-1));
    CloseHandle(handle);
    return ended != 0;
#elif defined(Q_OS_LINUX) && defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    // A pidfd names this very process, so the late SIGKILL cannot hit another one that got its id.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (pidfd < 0) {
        return ::kill(pid_t(pid), SIGTERM) == 0;
    }
    if (::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) != 0) {
        ::close(pidfd);
        return false;
    }
    // A program that ignores SIGTERM gets SIGKILL after a grace (on the caller's event loop).
    if (QAbstractEventDispatcher::instance()) {
        constexpr int graceMs = 1000;
        QTimer::singleShot(graceMs, [pidfd] {
            ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
            ::close(pidfd);
        });
    } else {
        ::close(pidfd);
    }
    return true;
#else
    return ::kill(pid_t(pid), SIGTERM) == 0;
#endif
}
