#pragma once

// A command value and what is said about it.
//
//   Command        program, arguments, working directory and whether it is secret; resolve() looks the
//                  program up once for a command started many times.
//   ProcessResult  what a run to the end left behind (output decoded in the console's encoding).
//   ShellException the one failure of a run: not started, crashed, or a non-zero exit code.
//
// A secret command (a password among its arguments) is never echoed, and every text made from it, an
// exception's what() and toString(), a result's `command`, holds its program alone. The process layer
// (process.h) and the runner (shell.h) run Command values.

#include "tools/platform/platform.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

class QProcess;

struct Command {
    // A name looked up along PATH, or a path (a relative one against workingDirectory).
    QString program;
    QStringList arguments;
    // Where it runs; empty means the current directory at the time of the start.
    QString workingDirectory;
    // Holds a password: never echoed, and texts about it name the program only.
    bool secret = false;
    // The line the command was split from, as written; empty for commands given as words.
    QString line;
    // The program's full path once resolve() found it; a start then skips the search.
    QString path;
    // "NAME=value" entries set in the program's environment on top of ours (a console program read
    // in a fixed locale, for example).
    QStringList environment;
    // What the program reads on its standard input (then end of input); empty gives it none. A secret
    // here (a password for a client that reads it there) never reaches any text about the command.
    QByteArray standardInput;
    // Streamed output carries the program's standard error too, where a tool writes its failures
    // (iputils ping does; Windows ping writes everything to standard output).
    bool errorsInOutput = false;

    // What a message may say about the command: its line (or its words joined), or only the program
    // when it is secret.
    QString shownText() const;
    // Looks the program up (findProgram) and keeps the result in path; false when nothing is found.
    bool resolve();
};

// What one command left behind. For a secret command `command` is the program alone and `arguments`
// is empty.
struct ProcessResult {
    QString command;
    QString program;
    QStringList arguments;
    int exitCode = 0;
    QString stdOut;
    QString stdErr;
    bool secret = false;

    // The result of a command that has not ended yet (exit code -1), holding only what may be shown.
    static ProcessResult of(const Command& command);
};

// A command that could not be started, that crashed, or that ended with a non-zero exit code. The text
// names the command, the cause or the exit code, and the working directory; the standard error the
// command wrote stays out of it (it can hold anything) and is kept in result() instead.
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
    bool secret() const { return m_result.secret; }

    // "ShellException(<command>, error: <cause>, workingDirectory: <dir>)" or
    // "ShellException(<command>, exitCode <code>, workingDirectory: <dir>)"; a secret command shows its
    // program only.
    QString toString() const;
    // The same with only the program in place of the command, whether secret or not.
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

// Gives a process its program and arguments in the host's form (processArgumentsFor): on Windows the
// arguments are quoted by windowsArguments, the same text windowsCommandLine ends with, so that every
// process of the program quotes its arguments the same way.
void setProcessCommand(QProcess& process, const QString& program, const QStringList& arguments);
