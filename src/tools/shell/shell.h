#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class QProcess;

// What one command line left behind.
struct ProcessResult {
    QString command;
    QString program;
    QStringList arguments;
    int exitCode = 0;
    QString stdOut;
    QString stdErr;
};

// A command that could not be started or that ended with a non-zero exit code. The text names the
// command, the cause or the exit code, and the working directory; the standard error the command wrote
// stays out of it (it can hold anything) and is kept in result() instead.
class ShellException : public std::exception {
public:
    // A program that could not be started, or that crashed: the cause is the reason.
    static ShellException fromCause(ProcessResult result, QString cause, QString workingDirectory);
    // A program that ended with the non-zero exit code in result.
    static ShellException fromExitCode(ProcessResult result, QString workingDirectory);

    const QString& command() const { return m_result.command; }
    const QString& program() const { return m_result.program; }
    // Empty when the program ran to a non-zero exit code.
    const QString& cause() const { return m_cause; }
    std::optional<int> exitCode() const;
    const QString& workingDirectory() const { return m_workingDirectory; }
    const ProcessResult& result() const { return m_result; }

    // "ShellException(<command>, error: <cause>, workingDirectory: <dir>)" or
    // "ShellException(<command>, exitCode <code>, workingDirectory: <dir>)".
    QString toString() const;
    // The same with only the program in place of the command, for commands whose arguments may hold
    // a password.
    QString toStringWithoutArguments() const;
    const char* what() const noexcept override;

private:
    ShellException(ProcessResult result, QString cause, bool hasExitCode, QString workingDirectory);
    QString format(const QString& command) const;

    ProcessResult m_result;
    QString m_cause;
    bool m_hasExitCode = false;
    QString m_workingDirectory;
    QByteArray m_what;
};

// Splits one command line into words the way a POSIX shell does, minus everything but quoting:
// blanks and tabs separate words; text in double or single quotes stays in one word and loses its
// quotes (quoted and unquoted parts next to each other join into one word); an empty pair of quotes
// is an empty word; backslashes are ordinary characters. A quote left open runs to the end of the line.
QStringList splitCommandLine(const QString& line);

// The inverse of splitCommandLine: a line that splits back into exactly these words.
QString joinCommandLine(const QStringList& words);

// The full path of a program: a name holding a path separator is taken as a path (a relative one
// against workingDirectory, or the current directory when that is empty); any other name is looked up
// along PATH (with the PATHEXT extensions on Windows). Empty when nothing is found.
QString findProgram(const QString& name, const QString& workingDirectory = QString());

// One argument as it stands in a Windows command line: an argument that is empty or holds white space
// or a double quote is put in double quotes, with the escaping the MSVC runtime undoes (backslashes
// before a quote doubled, an embedded quote as \"); any other argument is left as it is.
QString windowsArgument(const QString& argument);

// The command line CreateProcess gets for a program and its arguments (the program in double quotes
// when it holds a blank, each argument as windowsArgument gives it).
QString windowsCommandLine(const QString& program, const QStringList& arguments);

// Gives a process its program and arguments; on Windows the command line is formed by
// windowsCommandLine, so that every process of the program quotes its arguments the same way.
void setProcessCommand(QProcess& process, const QString& program, const QStringList& arguments);

// Decodes a console program's output with the system code page (the OEM code page on Windows).
QString decodeConsoleOutput(const QByteArray& bytes);

// Runs commands one after another, without a command shell, stopping at the first that fails.
class Shell {
public:
    // Writes "$ " and each command to standard output before running it (default on). Off for
    // commands that can hold secrets.
    void setEcho(bool echo) { m_echo = echo; }
    bool echo() const { return m_echo; }

    // Where the commands run; empty (the default) means the current directory at the time of the run.
    void setWorkingDirectory(QString directory) { m_workingDirectory = std::move(directory); }
    QString workingDirectory() const { return m_workingDirectory; }

    // Hands the commands' standard output and error straight to the program's own instead of
    // capturing them (the results then hold no output). Off by default.
    void setForwardOutput(bool forward) { m_forwardOutput = forward; }
    bool forwardOutput() const { return m_forwardOutput; }

    // Runs a script: each line is trimmed, empty lines are skipped, each line is split by
    // splitCommandLine and run once the one before it has exited with 0. Throws ShellException for a
    // command that cannot be started or exits non-zero; later lines do not run. One result per line run.
    QCoro::Task<QList<ProcessResult>> run(QString script);

    // The same for commands already split into words (first word the program), so that a value with a
    // blank stays one argument. Empty commands are skipped.
    QCoro::Task<QList<ProcessResult>> run(QList<QStringList> commands);

    // Both runs copy the settings when they are called, so the Shell need not outlive the task.

private:
    bool m_echo = true;
    bool m_forwardOutput = false;
    QString m_workingDirectory;
};
