#include "tools/qstartrunner.h"

#include "tools/shell/process.h"
#include "tools/shell/shell.h"

#include <QFileInfo>
#include <QPointer>

#include <cstdio>

namespace {

const QString failureText = QStringLiteral("启动程序出错,error:");

bool isProgramFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QstartLaunch windowsLaunch(const QString& path, const QString& arguments)
{
    QstartLaunch launch;
    launch.kind = QstartLaunch::Kind::Script;
    // start takes its first quoted word as the window's title: the empty title goes first also when
    // arguments follow, or the quoted path would become the title and the first argument be started.
    launch.script = QStringLiteral("cmd /c start \"\" \"") + path + QStringLiteral("\" ") + arguments;
    return launch;
}

QstartLaunch linuxLaunch(const QString& path, const QString& arguments)
{
    QstartLaunch launch;
    const bool program = isPathName(path, Os::Linux) ? isProgramFile(path) : !findProgram(path).isEmpty();
    if (program) {
        launch.kind = QstartLaunch::Kind::Program;
        launch.command.program = path;
        launch.command.arguments = splitCommandLine(arguments);
    } else {
        // The desktop's opener takes one target; what a document would be given as arguments has no
        // place there.
        launch.kind = QstartLaunch::Kind::Script;
        launch.command.program = QStringLiteral("xdg-open");
        launch.command.arguments = QStringList { path };
    }
    return launch;
}

// Starts the program and leaves it running; the object goes when the program ends.
QCoro::Task<void> startProgram(Command command)
{
    const QByteArray echo = (QStringLiteral("$ ") + command.shownText() + u'\n').toLocal8Bit();
    std::fwrite(echo.constData(), 1, size_t(echo.size()), stdout);
    std::fflush(stdout);
    auto* process = new Process(command);
    process->setOutput(Process::Output::Forward);
    QObject::connect(process, &Process::finished, process, &QObject::deleteLater);
    const bool started = co_await process->start();
    if (!started) {
        const QString cause = process->errorString();
        const QString directory = process->workingDirectory();
        process->deleteLater();
        throw ShellException::fromCause(ProcessResult::of(command), cause, directory);
    }
}

} // namespace

QstartLaunch qStartLaunchFor(const QString& path, const QString& arguments, Os os)
{
    switch (os) {
    case Os::Windows:
        return windowsLaunch(path, arguments);
    case Os::Linux:
        return linuxLaunch(path, arguments);
    }
    return {};
}

namespace {

// The run of one launch; throws the runner's ShellException.
QCoro::Task<void> runLaunch(QstartLaunch launch)
{
    if (launch.kind == QstartLaunch::Kind::Program) {
        auto started = startProgram(std::move(launch.command));
        co_await std::move(started);
        co_return;
    }
    Shell shell;
    // Named first: GCC 12 would destroy a temporary task twice when it throws.
    auto run = launch.script.isEmpty() ? shell.run(QList<Command> { std::move(launch.command) })
                                       : shell.run(std::move(launch.script));
    co_await std::move(run);
}

QString failureMessage(const ShellException& error)
{
    return failureText + error.toString();
}

} // namespace

QCoro::Task<void> qStartRunner(Context context, QString path, QString arguments)
{
    // A path beginning with "-" would reach start or xdg-open as one of their options.
    if (path.startsWith(u'-')) {
        reportError(context, pathRefused);
        co_return;
    }
    auto run = runLaunch(qStartLaunchFor(path, arguments, hostOs));
    try {
        co_await std::move(run);
    } catch (const ShellException& error) {
        reportError(context, failureMessage(error));
    }
}
