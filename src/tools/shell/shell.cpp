#include "tools/shell/shell.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <chrono>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

ShellException::ShellException(
    ProcessResult result, QString cause, bool hasExitCode, QString workingDirectory)
    : m_result(std::move(result))
    , m_cause(std::move(cause))
    , m_hasExitCode(hasExitCode)
    , m_workingDirectory(std::move(workingDirectory))
    , m_what(toString().toUtf8())
{
}

ShellException ShellException::fromCause(ProcessResult result, QString cause, QString workingDirectory)
{
    return ShellException(std::move(result), std::move(cause), false, std::move(workingDirectory));
}

ShellException ShellException::fromExitCode(ProcessResult result, QString workingDirectory)
{
    return ShellException(std::move(result), QString(), true, std::move(workingDirectory));
}

std::optional<int> ShellException::exitCode() const
{
    if (m_hasExitCode) {
        return m_result.exitCode;
    }
    return std::nullopt;
}

QString ShellException::format(const QString& command) const
{
    const QString failure = m_hasExitCode ? QStringLiteral(", exitCode ") + QString::number(m_result.exitCode)
                                          : QStringLiteral(", error: ") + m_cause;
    return QStringLiteral("ShellException(") + command + failure + QStringLiteral(", workingDirectory: ")
        + m_workingDirectory + QStringLiteral(")");
}

QString ShellException::toString() const
{
    return format(m_result.command);
}

QString ShellException::toStringWithoutArguments() const
{
    return format(m_result.program);
}

const char* ShellException::what() const noexcept
{
    return m_what.constData();
}

QStringList splitCommandLine(const QString& line)
{
    QStringList words;
    QString word;
    bool inWord = false; // distinguishes an empty quoted word from no word at all
    QChar quote;
    for (const QChar ch : line) {
        if (!quote.isNull()) {
            if (ch == quote) {
                quote = QChar();
            } else {
                word += ch;
            }
        } else if (ch == u' ' || ch == u'\t') {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
            inWord = true;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}

QString joinCommandLine(const QStringList& words)
{
    QStringList parts;
    parts.reserve(words.size());
    for (const QString& word : words) {
        const bool plain = !word.isEmpty() && std::none_of(word.begin(), word.end(), [](QChar ch) {
            return ch == u' ' || ch == u'\t' || ch == u'"' || ch == u'\'';
        });
        if (plain) {
            parts.append(word);
            continue;
        }
        // Double quotes around everything; a double quote itself leaves them for a single-quoted one.
        QString quoted = QStringLiteral("\"");
        for (const QChar ch : word) {
            if (ch == u'"') {
                quoted += QStringLiteral("\"'\"'\"");
            } else {
                quoted += ch;
            }
        }
        quoted += u'"';
        parts.append(quoted);
    }
    return parts.join(u' ');
}

QString findProgram(const QString& name, const QString& workingDirectory)
{
    if (name.isEmpty()) {
        return QString();
    }
#ifdef Q_OS_WIN
    const bool isPath = name.contains(u'/') || name.contains(u'\\') || name.contains(u':');
#else
    const bool isPath = name.contains(u'/');
#endif
    if (isPath) {
        const QDir base(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory);
        return QDir::toNativeSeparators(base.absoluteFilePath(QDir::fromNativeSeparators(name)));
    }
    // On Windows findExecutable also tries the extensions listed in PATHEXT.
    return QDir::toNativeSeparators(QStandardPaths::findExecutable(name));
}

QString windowsArgument(const QString& argument)
{
    const bool needsQuotes = argument.isEmpty()
        || std::any_of(argument.begin(), argument.end(),
            [](QChar ch) { return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\v' || ch == u'"'; });
    if (!needsQuotes) {
        return argument;
    }
    QString quoted = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar ch : argument) {
        if (ch == u'\\') {
            ++backslashes;
            continue;
        }
        if (ch == u'"') {
            // Every backslash in front of a quote is doubled, and the quote itself escaped.
            quoted += QString(backslashes * 2 + 1, u'\\');
        } else {
            quoted += QString(backslashes, u'\\');
        }
        backslashes = 0;
        quoted += ch;
    }
    // Backslashes before the closing quote are doubled so that it still closes.
    quoted += QString(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

QString windowsCommandLine(const QString& program, const QStringList& arguments)
{
    // The program name is parsed by other rules (no escapes), and a file name holds no quote.
    QString line = program.isEmpty() || program.contains(u' ') || program.contains(u'\t')
        ? u'"' + program + u'"'
        : program;
    for (const QString& argument : arguments) {
        line += u' ';
        line += windowsArgument(argument);
    }
    return line;
}

void setProcessCommand(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProgram(program);
#ifdef Q_OS_WIN
    // Qt puts the native arguments after the program unchanged, so the quoting is all ours.
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString& argument : arguments) {
        quoted.append(windowsArgument(argument));
    }
    process.setArguments({});
    process.setNativeArguments(quoted.join(u' '));
#else
    process.setArguments(arguments);
#endif
}

QString decodeConsoleOutput(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    // Console programs write in the OEM code page, not the ANSI one QStringDecoder::System means.
    if (bytes.isEmpty()) {
        return QString();
    }
    const UINT codePage = GetOEMCP();
    const int length = MultiByteToWideChar(codePage, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.constData(), int(bytes.size()), wide.data(), length);
    return QString::fromStdWString(wide);
#else
    QStringDecoder decoder(QStringDecoder::System);
    return decoder.decode(bytes);
#endif
}

namespace {

struct RunOptions {
    bool echo = true;
    bool forwardOutput = false;
    QString workingDirectory;
};

const QString programNotFound = QStringLiteral("program not found");

void writeEcho(const QString& command)
{
    const QByteArray line = (QStringLiteral("$ ") + command + u'\n').toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

QCoro::Task<ProcessResult> runOne(QString command, QStringList words, RunOptions options)
{
    ProcessResult result;
    result.command = command;
    result.program = words.value(0);
    result.arguments = words.mid(1);
    result.exitCode = -1;
    const QString shownDirectory = QDir::toNativeSeparators(options.workingDirectory);

    if (options.echo) {
        writeEcho(command);
    }
    const QString path = findProgram(result.program, options.workingDirectory);
    if (path.isEmpty()) {
        throw ShellException::fromCause(std::move(result), programNotFound, shownDirectory);
    }

    QProcess process;
    process.setWorkingDirectory(options.workingDirectory);
    if (options.forwardOutput) {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    setProcessCommand(process, path, result.arguments);
    process.start(QIODevice::ReadOnly);
    // QCoro's waitForStarted() listens for started() alone and would sit out its time-out after a
    // failed start, so wait for the state to leave Starting instead (a failed start ends in NotRunning
    // with FailedToStart).
    while (process.state() == QProcess::Starting) {
        co_await qCoro(&process, &QProcess::stateChanged);
    }
    if (process.error() == QProcess::FailedToStart) {
        throw ShellException::fromCause(std::move(result), process.errorString(), shownDirectory);
    }
    // No time-out: netsh can take its time, and a client runs until its user closes it.
    while (process.state() != QProcess::NotRunning) {
        co_await qCoro(process).waitForFinished(std::chrono::milliseconds(-1));
    }

    result.stdOut = decodeConsoleOutput(process.readAllStandardOutput());
    result.stdErr = decodeConsoleOutput(process.readAllStandardError());
    if (process.exitStatus() == QProcess::CrashExit) {
        throw ShellException::fromCause(std::move(result), process.errorString(), shownDirectory);
    }
    result.exitCode = process.exitCode();
    if (result.exitCode != 0) {
        throw ShellException::fromExitCode(std::move(result), shownDirectory);
    }
    co_return result;
}

QCoro::Task<QList<ProcessResult>> runAll(QList<QPair<QString, QStringList>> commands, RunOptions options)
{
    QList<ProcessResult> results;
    results.reserve(commands.size());
    for (auto& [command, words] : commands) {
        // Named first: GCC 12 would destroy a temporary task twice when it throws.
        auto one = runOne(command, words, options);
        results.append(co_await std::move(one));
    }
    co_return results;
}

RunOptions optionsOf(bool echo, bool forwardOutput, const QString& workingDirectory)
{
    RunOptions options;
    options.echo = echo;
    options.forwardOutput = forwardOutput;
    options.workingDirectory
        = workingDirectory.isEmpty() ? QDir::currentPath() : QDir(workingDirectory).absolutePath();
    return options;
}

} // namespace

QCoro::Task<QList<ProcessResult>> Shell::run(QString script)
{
    QList<QPair<QString, QStringList>> commands;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& rawLine : script.split(lineBreak)) {
        const QString line = rawLine.trimmed();
        if (!line.isEmpty()) {
            commands.append({ line, splitCommandLine(line) });
        }
    }
    return runAll(std::move(commands), optionsOf(m_echo, m_forwardOutput, m_workingDirectory));
}

QCoro::Task<QList<ProcessResult>> Shell::run(QList<QStringList> commands)
{
    QList<QPair<QString, QStringList>> lines;
    for (QStringList& words : commands) {
        if (!words.isEmpty()) {
            lines.append({ joinCommandLine(words), std::move(words) });
        }
    }
    return runAll(std::move(lines), optionsOf(m_echo, m_forwardOutput, m_workingDirectory));
}
