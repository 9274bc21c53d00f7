#include "tools/shell/process.h"

#include "tools/platform/native.h"
#include "tools/signalwait.h"

#include <QDir>
#include <QProcess>

Process::Process(Command command, QObject* parent)
    : QObject(parent)
    , m_command(std::move(command))
{
}

Process::~Process()
{
    if (m_process) {
        // The QProcess, a child of ours, ends the program when it is destroyed; nobody listens any more.
        m_process->disconnect(this);
    }
}

void Process::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

void Process::fail(QString cause)
{
    m_errorString = std::move(cause);
    setState(State::FailedToStart);
}

void Process::releaseProcess()
{
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
}

QString Process::shownDirectory() const
{
    return QDir::toNativeSeparators(m_directory);
}

QCoro::Task<bool> Process::start()
{
    if (m_state != State::NotStarted) {
        m_errorString = QStringLiteral("already started");
        co_return false;
    }
    m_directory = m_command.workingDirectory.isEmpty() ? QDir::currentPath()
                                                       : QDir(m_command.workingDirectory).absolutePath();
    const QString path
        = m_command.path.isEmpty() ? findProgram(m_command.program, m_directory) : m_command.path;
    if (path.isEmpty()) {
        fail(QStringLiteral("program not found"));
        co_return false;
    }

    m_process = new QProcess(this);
    m_process->setWorkingDirectory(m_directory);
    if (m_command.standardInput.isEmpty()) {
        m_process->setStandardInputFile(QProcess::nullDevice());
    }
    if (!m_command.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : m_command.environment) {
            const qsizetype equals = entry.indexOf(u'=');
            environment.insert(entry.left(equals), equals < 0 ? QString() : entry.mid(equals + 1));
        }
        m_process->setProcessEnvironment(environment);
    }
    switch (m_output) {
    case Output::Stream:
        if (m_command.errorsInOutput) {
            m_process->setProcessChannelMode(QProcess::MergedChannels);
        } else {
            m_process->setStandardErrorFile(QProcess::nullDevice());
        }
        connect(m_process, &QProcess::readyReadStandardOutput, this,
            [this] { Q_EMIT standardOutput(m_process->readAllStandardOutput()); });
        break;
    case Output::Capture:
        break;
    case Output::Forward:
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        break;
    }
    setProcessCommand(*m_process, path, m_command.arguments);
    connect(m_process, &QProcess::started, this, [this] {
        if (!m_command.standardInput.isEmpty()) {
            m_process->write(m_command.standardInput);
            m_process->closeWriteChannel();
        }
        m_pid = m_process->processId();
        setState(State::Running);
    });
    connect(m_process, &QProcess::finished, this,
        [this](int exitCode, QProcess::ExitStatus status) { onFinished(exitCode, int(status)); });
    connect(m_process, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) { onErrorOccurred(int(error)); });
    setState(State::Starting);
    m_process->start(m_command.standardInput.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);

    // The signals that move the state on arrive from the event loop, so none is missed between the
    // check and the await. A start and an exit can come in one pass of it.
    while (m_state == State::Starting) {
        co_await signalEmitted(this, &Process::stateChanged);
    }
    co_return m_state == State::Running || m_state == State::Exited;
}

void Process::onFinished(int exitCode, int exitStatus)
{
    if (m_output == Output::Stream) {
        const QByteArray rest = m_process->readAllStandardOutput();
        if (!rest.isEmpty()) {
            Q_EMIT standardOutput(rest);
        }
    } else if (m_output == Output::Capture) {
        m_capturedOutput = m_process->readAllStandardOutput();
        m_capturedError = m_process->readAllStandardError();
    }
    m_crashed = exitStatus == QProcess::CrashExit;
    // On Linux QProcess reports the number of the signal that ended the program; Windows has a code.
    m_exitCode = m_crashed && hostOs == Os::Linux ? -exitCode : exitCode;
    if (m_crashed) {
        m_errorString = m_process->errorString();
    }
    releaseProcess();
    setState(State::Exited);
    Q_EMIT finished(m_exitCode);
}

void Process::onErrorOccurred(int error)
{
    // A crash is followed by finished(); only a failed start ends here.
    if (error != QProcess::FailedToStart) {
        return;
    }
    const QString cause = m_process->errorString();
    releaseProcess();
    fail(cause);
}

QCoro::Task<int> Process::waitForExit()
{
    while (m_state == State::Starting || m_state == State::Running) {
        co_await signalEmitted(this, &Process::stateChanged);
    }
    if (m_state != State::Exited) {
        const QString cause = m_errorString.isEmpty() ? QStringLiteral("not started") : m_errorString;
        throw ShellException::fromCause(ProcessResult::of(m_command), cause, shownDirectory());
    }
    co_return m_exitCode;
}

QCoro::Task<ProcessResult> Process::run()
{
    ProcessResult result = ProcessResult::of(m_command);
    auto starting = start();
    if (!co_await std::move(starting)) {
        throw ShellException::fromCause(std::move(result), m_errorString, shownDirectory());
    }
    auto exiting = waitForExit();
    const int exitCode = co_await std::move(exiting);

    result.stdOut = decodeConsoleOutput(m_capturedOutput);
    result.stdErr = decodeConsoleOutput(m_capturedError);
    if (m_crashed) {
        throw ShellException::fromCause(std::move(result), m_errorString, shownDirectory());
    }
    result.exitCode = exitCode;
    if (exitCode != 0) {
        throw ShellException::fromExitCode(std::move(result), shownDirectory());
    }
    co_return result;
}

bool Process::stop()
{
    if (m_state != State::Running) {
        return false;
    }
    return killProcessById(m_pid);
}

bool killProcessById(qint64 pid)
{
    return native::endProcess(pid);
}
