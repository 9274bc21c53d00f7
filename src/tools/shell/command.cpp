#include "tools/shell/command.h"

#include "tools/platform/native.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

QString Command::shownText() const
{
    if (secret) {
        return program;
    }
    if (!line.isEmpty()) {
        return line;
    }
    QStringList words = arguments;
    words.prepend(program);
    return joinCommandLine(words);
}

bool Command::resolve()
{
    path = findProgram(program, workingDirectory);
    return !path.isEmpty();
}

ProcessResult ProcessResult::of(const Command& command)
{
    ProcessResult result;
    result.command = command.shownText();
    result.program = command.program;
    if (!command.secret) {
        result.arguments = command.arguments;
    }
    result.exitCode = -1;
    result.secret = command.secret;
    return result;
}

ShellException::ShellException(
    ProcessResult result, QString cause, bool hasExitCode, QString workingDirectory)
    : m_result(std::move(result))
    , m_cause(std::move(cause))
    , m_hasExitCode(hasExitCode)
    , m_workingDirectory(std::move(workingDirectory))
{
    // A result put together by hand may still hold a secret command's words: keep none of them.
    if (m_result.secret) {
        m_result.command = m_result.program;
        m_result.arguments.clear();
    }
    m_what = toString().toUtf8();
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
    if (isPathName(name, hostOs)) {
        const QDir base(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory);
        return QDir::toNativeSeparators(base.absoluteFilePath(QDir::fromNativeSeparators(name)));
    }
    // On Windows findExecutable also tries the extensions listed in PATHEXT.
    return QDir::toNativeSeparators(QStandardPaths::findExecutable(name));
}

void setProcessCommand(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProgram(program);
    const ProcessArguments form = processArgumentsFor(arguments, hostOs);
    process.setArguments(form.arguments);
    if (!form.nativeArguments.isEmpty()) {
        // Qt puts the native arguments after the program unchanged, so the quoting is all ours.
        native::setNativeArguments(process, form.nativeArguments);
    }
}
