#include "tools/shell/shell.h"

#include "tools/shell/process.h"

#include <QDir>
#include <QRegularExpression>

#include <cstdio>

namespace {

struct RunOptions {
    bool echo = true;
    bool forwardOutput = false;
};

void writeEcho(const QString& command)
{
    const QByteArray line = (QStringLiteral("$ ") + command + u'\n').toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

QCoro::Task<QList<ProcessResult>> runAll(QList<Command> commands, RunOptions options)
{
    QList<ProcessResult> results;
    results.reserve(commands.size());
    for (Command& command : commands) {
        if (options.echo && !command.secret) {
            writeEcho(command.shownText());
        }
        // No time-out: netsh can take its time, and a client runs until its user closes it.
        Process process(std::move(command));
        process.setOutput(options.forwardOutput ? Process::Output::Forward : Process::Output::Capture);
        // Named first: GCC 12 would destroy a temporary task twice when it throws.
        auto one = process.run();
        results.append(co_await std::move(one));
    }
    co_return results;
}

} // namespace

QCoro::Task<QList<ProcessResult>> Shell::run(QString script)
{
    QList<Command> commands;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& rawLine : script.split(lineBreak)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        QStringList words = splitCommandLine(line);
        Command command;
        command.program = words.takeFirst();
        command.arguments = std::move(words);
        command.line = line;
        commands.append(std::move(command));
    }
    return run(std::move(commands));
}

QCoro::Task<QList<ProcessResult>> Shell::run(QList<QStringList> commands)
{
    QList<Command> values;
    for (QStringList& words : commands) {
        if (words.isEmpty()) {
            continue;
        }
        Command command;
        command.program = words.takeFirst();
        command.arguments = std::move(words);
        values.append(std::move(command));
    }
    return run(std::move(values));
}

QCoro::Task<QList<ProcessResult>> Shell::run(QList<Command> commands)
{
    const QString directory
        = m_workingDirectory.isEmpty() ? QDir::currentPath() : QDir(m_workingDirectory).absolutePath();
    QList<Command> runnable;
    runnable.reserve(commands.size());
    for (Command& command : commands) {
        command.secret = command.secret || m_secret;
        if (command.workingDirectory.isEmpty()) {
            command.workingDirectory = directory;
        }
        runnable.append(std::move(command));
    }
    return runAll(std::move(runnable), { m_echo, m_forwardOutput });
}
