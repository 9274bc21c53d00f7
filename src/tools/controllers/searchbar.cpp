#include "tools/controllers/searchbar.h"
#include "tools/desktop/logcategories.h"

#include "tools/barcommand.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/qstart.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/launch/nettest.h"
#include "tools/launch/openurl.h"
#include "tools/platform/consoleforms.h"
#include "tools/qstartrunner.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QDebug>

namespace {

void startQuickLaunch(const Context& context, const QString& quickCommand)
{
    const auto* qstart = Registry::put<Qstart>(Qstart::tag);
    const Row* entry = qstart->findQuickCommand(quickCommand);
    if (!entry) {
        reportError(context, Qstart::notFound);
        return;
    }
    startDetached(barLaunchers().start(context, textOf(*entry, QStringLiteral("path")),
                      textOf(*entry, QStringLiteral("cmmd"))),
        "quick-launch start");
}

void startLogin(const Context& context, const QString& quickCommand)
{
    auto* terminal = Registry::put<TerminalController>(TerminalController::tag);
    for (const Row& row : std::as_const(terminal->termList)) {
        if (textOf(row, QStringLiteral("back1")) == quickCommand) {
            terminal->startFavourite(context, row, barLaunchers().login);
            return;
        }
    }
    reportError(context, Qstart::notFound);
}

QCoro::Task<void> startClient(const Context& context, const QString& keyword, const QStringList& values)
{
    const BarLaunchers& run = barLaunchers();
    const QString& host = values[0];
    const QString& port = values[1];
    if (keyword == u"ssh" || keyword == u"telnet") {
        return run.login(context, keyword.toUpper(), host, port, values[2], values[3]);
    }
    if (keyword == u"mstsc") {
        return run.mstsc(context, host, port, values[2], values[3]);
    }
    if (keyword == u"http") {
        return run.http(context, host, port);
    }
    if (keyword == u"https") {
        return run.https(context, host, port);
    }
    return run.winScp(context, keyword, host, port, values[2], values[3]);
}

} // namespace

BarLaunchers BarLaunchers::programs()
{
    BarLaunchers launchers;
    launchers.start = &qStartRunner;
    // The launchers get the settings as they are at the start.
    launchers.login
        = [](Context c, QString protocol, QString host, QString port, QString user, QString password) {
              return terminalRun(std::move(c), launchSettings(), std::move(protocol), std::move(host),
                  std::move(port), std::move(user), std::move(password));
          };
    launchers.mstsc = [](Context c, QString host, QString port, QString user, QString password) {
        return mstscStart(std::move(c), launchSettings(), std::move(host), std::move(port), std::move(user),
            std::move(password));
    };
    launchers.winScp
        = [](Context c, QString scheme, QString host, QString port, QString user, QString password) {
              return winSCPClient(std::move(c), launchSettings(), std::move(scheme), std::move(host),
                  std::move(port), std::move(user), std::move(password));
          };
    launchers.http = &openHttpUrl;
    launchers.https = &openHttpsUrl;
    launchers.serial = [](Context c) { return serialClient(std::move(c), launchSettings()); };
    return launchers;
}

BarLaunchers& barLaunchers()
{
    static BarLaunchers launchers = BarLaunchers::programs();
    return launchers;
}

void setBarWindows(std::function<void(Context, QString, QStringList)> commandWindow,
    std::function<void(Context, QString, QString)> portTest)
{
    barLaunchers().commandWindow = std::move(commandWindow);
    barLaunchers().portTest = std::move(portTest);
}

void resetBarLaunchers()
{
    barLaunchers() = BarLaunchers::programs();
}

void searchBarRun(Context context, QString text)
{
    // The controllers the commands act on, as they are now; the registry keeps those already there.
    Registry::put<Qstart>(Qstart::tag);
    auto* ip = Registry::put<IpDataController>(IpDataController::tag);
    auto* terminal = Registry::put<TerminalController>(TerminalController::tag);

    const BarCommand command = parseBarCommand(text);
    const QStringList& values = command.values;
    const BarLaunchers& run = barLaunchers();
    switch (command.kind) {
    case BarCommand::Kind::None:
        return;
    case BarCommand::Kind::Message:
        reportError(context, command.message);
        return;
    case BarCommand::Kind::QuickLaunch:
        startQuickLaunch(context, values[0]);
        return;
    case BarCommand::Kind::Open:
        startDetached(run.start(context, values[0], values[1]), "command start");
        return;
    case BarCommand::Kind::PortTest:
        if (run.portTest) {
            run.portTest(context, values[0], values[1]);
        } else {
            qCWarning(lcSearch, "no port test window is installed");
        }
        return;
    case BarCommand::Kind::CommandWindow:
        if (run.commandWindow) {
            const Command typed = typedConsoleCommand(values[0], values.mid(1), hostOs);
            run.commandWindow(context, typed.program, typed.arguments);
        } else {
            qCWarning(lcSearch, "no command window is installed");
        }
        return;
    case BarCommand::Kind::Dhcp:
        ip->applyDhcp(context);
        return;
    case BarCommand::Kind::Favourite:
        ip->applyFavourite(context, values[0]);
        return;
    case BarCommand::Kind::Login:
        startLogin(context, values[0]);
        return;
    case BarCommand::Kind::Serial:
        terminal->serialPort = values[0];
        terminal->baudRate = values[1];
        startDetached(run.serial(context), "serial start");
        return;
    case BarCommand::Kind::Client:
        startDetached(startClient(context, command.client, values), "client start");
        return;
    }
}
