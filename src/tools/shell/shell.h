#pragma once

// The command runner: runs commands one after another to their ends, through the process layer
// (process.h), stopping at the first that fails.
//
//   Shell shell;                       // echoes "$ <command>" to standard output by default
//   shell.setSecret(true);             // launchers, netsh: no echo, no arguments in any text
//   auto results = co_await shell.run(script);   // or run(QList<QStringList>), run(QList<Command>)
//
// A failure throws ShellException (command.h); a secret run's exception names the program only.

#include "tools/shell/command.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// Runs commands one after another, without a command shell, stopping at the first that fails.
class Shell {
public:
    // Writes "$ " and each command to standard output before running it (default on). A secret command
    // is never echoed, whatever this says.
    void setEcho(bool echo) { m_echo = echo; }
    bool echo() const { return m_echo; }

    // Marks every command this runner runs secret (off by default): for commands that can hold a
    // password. Nothing is echoed and no failure text holds the commands' arguments.
    void setSecret(bool secret) { m_secret = secret; }
    bool secret() const { return m_secret; }

    // Where the commands run; empty (the default) means the current directory at the time of the run.
    void setWorkingDirectory(QString directory) { m_workingDirectory = std::move(directory); }
    QString workingDirectory() const { return m_workingDirectory; }

    // Hands the commands' standard output and error straight to the program's own instead of
    // capturing them (the results then hold no output). Off by default.
    void setForwardOutput(bool forward) { m_forwardOutput = forward; }
    bool forwardOutput() const { return m_forwardOutput; }

    // Runs a script: each line is trimmed, empty lines are skipped, each line is split by
    // splitCommandLine and run once the one before it has exited with 0. Throws ShellException for a
    // command that cannot be started, crashes or exits non-zero; later lines do not run. One result
    // per line run.
    QCoro::Task<QList<ProcessResult>> run(QString script);

    // The same for commands already split into words (first word the program), so that a value with a
    // blank stays one argument. Empty commands are skipped.
    QCoro::Task<QList<ProcessResult>> run(QList<QStringList> commands);

    // The same for command values: each keeps its own working directory (or takes the runner's when it
    // has none) and is secret when it or the runner says so.
    QCoro::Task<QList<ProcessResult>> run(QList<Command> commands);

    // Every run copies the settings when it is called, so the Shell need not outlive the task.

private:
    bool m_echo = true;
    bool m_secret = false;
    bool m_forwardOutput = false;
    QString m_workingDirectory;
};
