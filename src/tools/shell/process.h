#pragma once

// The one process layer. A Process runs one Command without a command shell, in one of three ways:
//
//   Stream   (default) standard output handed on as it arrives by standardOutput(chunk), raw bytes
//            (ping, tracert and the scanner's probes write GBK: feed a GbkDecoder); standard error
//            dropped. start(), then processId(), stop(), waitForExit() or finished(exitCode).
//   Capture  both outputs kept; run() starts, waits and judges: it yields a ProcessResult or throws
//            the ShellException of a command that did not start, crashed or exited non-zero.
//   Forward  both outputs go straight to the program's own (clients started by the launchers).
//
// Standard input is empty unless the command brings its own (Command::standardInput). A command started many
// times (a scan's probes) is resolved once (Command::resolve) and copied for each start. Texts about a secret
// command never hold its arguments (command.h). Keep the object alive while awaiting it; destroying it ends a
// program still running. A Process lives on the thread that made it, which needs an event loop (the scanner's
// worker has one).

#include "tools/shell/command.h"

#include <QByteArray>
#include <QObject>

#include <QCoro/QCoroTask>

class QProcess;

class Process : public QObject {
    Q_OBJECT
public:
    enum class State { NotStarted, Starting, Running, Exited, FailedToStart };
    Q_ENUM(State)
    enum class Output { Stream, Capture, Forward };

    explicit Process(Command command, QObject* parent = nullptr);
    ~Process() override;

    const Command& command() const { return m_command; }
    // Takes effect at the next start.
    void setOutput(Output output) { m_output = output; }
    Output output() const { return m_output; }

    // Starts the program and waits until it runs; false when it could not be started (errorString()
    // says why: "program not found", the system's reason, or "already started" for a second start).
    QCoro::Task<bool> start();
    // Waits for the program's end and yields its exit code; a program ended by a signal gives minus the
    // signal's number. Throws the ShellException of a start that failed. All output has been signalled
    // (or captured) by the time this returns.
    QCoro::Task<int> waitForExit();
    // start() and waitForExit() with the failure rule applied: a program that cannot be started, that
    // crashed or that ended with a non-zero exit code throws ShellException; otherwise the result, with
    // the captured output decoded in the console's encoding (empty unless Capture).
    QCoro::Task<ProcessResult> run();

    // Ends the running program by its id (killProcessById); false when none runs.
    bool stop();

    State state() const { return m_state; }
    // The started program's process id; it stays readable after the exit. 0 before a start.
    qint64 processId() const { return m_pid; }
    QString errorString() const { return m_errorString; }
    // Once exited: the exit code, and whether the program crashed (ended by a signal on Linux).
    int exitCode() const { return m_exitCode; }
    bool crashed() const { return m_crashed; }
    // The working directory the program was started in, absolute (empty before a start).
    QString workingDirectory() const { return m_directory; }
    // Captured output, raw, once exited (Capture only).
    QByteArray capturedOutput() const { return m_capturedOutput; }
    QByteArray capturedError() const { return m_capturedError; }

Q_SIGNALS:
    void standardOutput(QByteArray chunk);
    void stateChanged(Process::State state);
    void finished(int exitCode);

private:
    void setState(State state);
    void fail(QString cause);
    void onFinished(int exitCode, int exitStatus);
    void onErrorOccurred(int error);
    void releaseProcess();
    QString shownDirectory() const;

    Command m_command;
    Output m_output = Output::Stream;
    QProcess* m_process = nullptr;
    State m_state = State::NotStarted;
    qint64 m_pid = 0;
    int m_exitCode = 0;
    bool m_crashed = false;
    QString m_errorString;
    QString m_directory;
    QByteArray m_capturedOutput;
    QByteArray m_capturedError;
};

// Ends the process with this id: SIGTERM, then SIGKILL after a short grace when it is still there (the
// grace runs on the caller's event loop); TerminateProcess on Windows. True when the request reached
// the process; ids 0 and below are refused.
bool killProcessById(qint64 pid);
