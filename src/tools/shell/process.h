#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <stdexcept>

class QProcess;

// waitForExit() on a process that never ran.
class ProcessStartError : public std::runtime_error {
public:
    explicit ProcessStartError(const QString& cause);
    QString cause() const { return QString::fromUtf8(what()); }
};

// One program started directly, without a command shell, with its standard output handed on as it
// arrives (raw bytes: the caller knows their encoding). Standard input is empty and standard error is
// dropped. Keep the object alive while awaiting it; destroying it ends a process still running.
class DirectProcess : public QObject {
    Q_OBJECT
public:
    enum class State { NotStarted, Starting, Running, Exited, FailedToStart };
    Q_ENUM(State)

    explicit DirectProcess(QObject* parent = nullptr);
    ~DirectProcess() override;

    // Starts the program (looked up along PATH unless it is a path) and waits until it runs; false
    // when it could not be started (errorString() says why) or when this object was used before.
    QCoro::Task<bool> start(QString program, QStringList arguments);

    State state() const { return m_state; }
    // The started program's process id; it stays readable after the exit. 0 before a start.
    qint64 processId() const { return m_pid; }
    QString errorString() const { return m_errorString; }
    // The exit code, once exited. A program ended by a signal gives minus the signal's number.
    int exitCode() const { return m_exitCode; }

    // Waits for the program's end and yields its exit code; throws ProcessStartError when it never ran.
    // All output has been signalled by the time this returns.
    QCoro::Task<int> waitForExit();

Q_SIGNALS:
    void standardOutput(QByteArray chunk);
    void stateChanged(DirectProcess::State state);
    void finished(int exitCode);

private:
    void setState(State state);
    void onFinished(int exitCode, int exitStatus);
    void onErrorOccurred(int error);
    void releaseProcess();

    QProcess* m_process = nullptr;
    State m_state = State::NotStarted;
    qint64 m_pid = 0;
    int m_exitCode = 0;
    QString m_errorString;
};

// Ends the process with this id: SIGTERM, then SIGKILL after a short grace when it is still there (the
// grace runs on the caller's event loop); TerminateProcess on Windows. True when the request reached
// the process.
bool killProcessById(qint64 pid);
