#include "tools/controllers/searchbar.h"

#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/qstart.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/nettest.h"
#include "tools/openurl.h"
#include "tools/qstartrunner.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QDebug>

namespace {

const QString qsNotFound = Qstart::notFound;
const QString tcppingUsage = QStringLiteral("参数输入错误,请检查,例: 'cmd tcpping 192.168.1.1 80'");
const QString emptyTarget = QStringLiteral("目标地址不能为空.");

bool startsWithEither(const QString& text, const QString& word)
{
    return text.startsWith(word + u' ') || text.startsWith(word.toUpper() + u' ');
}

void runQs(const Context& context, const QString& rest)
{
    const auto* qstart = Registry::put<Qstart>(Qstart::tag);
    const Row* entry = qstart->findQuickCommand(rest);
    if (!entry) {
        reportError(context, qsNotFound);
        return;
    }
    startDetached(barLaunchers().start(context, textOf(*entry, QStringLiteral("path")),
                      textOf(*entry, QStringLiteral("cmmd"))),
        "quick-launch start");
}

void runCmd(const Context& context, const QString& rest)
{
    if (startsWithEither(rest, QStringLiteral("start"))) {
        const QString target = removeCommandWord(rest, QStringLiteral("start"));
        const qsizetype blank = target.indexOf(u' ');
        const QString path = blank < 0 ? target : target.left(blank);
        const QString arguments = blank < 0 ? QString() : target.mid(blank);
        startDetached(barLaunchers().start(context, path, arguments), "command start");
        return;
    }
    if (startsWithEither(rest, QStringLiteral("tcpping"))) {
        const QStringList words = barWords(rest.toLower().mid(QLatin1String("tcpping ").size()));
        if (words.size() < 2) {
            reportError(context, tcppingUsage);
            return;
        }
        if (barLaunchers().portTest) {
            barLaunchers().portTest(context, words[0], words[1]);
        } else {
            qWarning("no port test window is installed");
        }
        return;
    }
    QStringList words = barWords(rest);
    const QString program = words.takeFirst();
    if (barLaunchers().commandWindow) {
        barLaunchers().commandWindow(context, program, words);
    } else {
        qWarning("no command window is installed");
    }
}

void runIpset(const Context& context, const QString& rest)
{
    auto* ip = Registry::put<IpDataController>(IpDataController::tag);
    if (rest.startsWith(QLatin1String("dhcp")) || rest.startsWith(QLatin1String("DHCP"))) {
        ip->applyDhcp(context);
    } else {
        ip->applyFavourite(context, rest);
    }
}

void runTerm(const Context& context, const QString& rest)
{
    auto* terminal = Registry::put<TerminalController>(TerminalController::tag);
    for (const Row& row : std::as_const(terminal->termList)) {
        if (textOf(row, QStringLiteral("back1")) == rest) {
            terminal->startFavourite(context, row, barLaunchers().login);
            return;
        }
    }
    reportError(context, qsNotFound);
}

void runSerial(const Context& context, const QString& rest)
{
    auto* terminal = Registry::put<TerminalController>(TerminalController::tag);
    const QStringList words = barWords(rest);
    terminal->serialPort = words[0];
    terminal->baudRate = words.size() < 2 || words[1].isEmpty() ? QStringLiteral("9600") : words[1];
    startDetached(barLaunchers().serial(context), "serial start");
}

// The client keywords of "start", in the order they are looked for, with the message for a wrong
// number of words.
struct Client {
    const char* keyword;
    const char* usage;
};
const Client clients[] = {
    { "ssh", "命令格式错误,请检查.例: 'start ssh 192.168.1.1 22 username password'" },
    { "telnet", "命令格式错误,请检查.例: 'start telnet 192.168.1.1 23 username'" },
    { "mstsc", "命令格式错误,请检查.例: 'start mstsc 192.168.1.1 3389 username password'" },
    { "sftp", "命令格式错误,请检查.例: 'start sftp 192.168.1.1 22 username password'" },
    { "scp", "命令格式错误,请检查.例: 'start scp 192.168.1.1 22 username password'" },
    { "ftp", "命令格式错误,请检查.例: 'start ftp 192.168.1.1 21 username password'" },
    { "http", nullptr },
    { "https", nullptr },
};

void runStart(const Context& context, const QString& rest)
{
    const Client* client = nullptr;
    for (const Client& candidate : clients) {
        if (startsWithEither(rest, QLatin1String(candidate.keyword))) {
            client = &candidate;
            break;
        }
    }
    if (!client) {
        reportError(context, QString::fromUtf8(clients[0].usage));
        return;
    }
    const QStringList words = barWords(rest);
    const QString keyword = QLatin1String(client->keyword);
    const QString host = words.value(1);
    const QString port = words.value(2);
    if (client->usage && words.size() > 5) {
        reportError(context, QString::fromUtf8(client->usage));
        return;
    }
    const QString user = words.value(3);
    const QString password = words.value(4);
    const BarLaunchers& run = barLaunchers();
    QCoro::Task<void> started = [&]() {
        if (keyword == u"ssh" || keyword == u"telnet") {
            return run.login(context, keyword.toUpper(), host, port, user, password);
        }
        if (keyword == u"mstsc") {
            return run.mstsc(context, host, port, user, password);
        }
        if (keyword == u"http") {
            return run.http(context, host, port);
        }
        if (keyword == u"https") {
            return run.https(context, host, port);
        }
        return run.winScp(context, keyword, host, port, user, password);
    }();
    startDetached(std::move(started), "client start");
}

} // namespace

BarLaunchers BarLaunchers::programs()
{
    BarLaunchers launchers;
    launchers.start = &qStartRunner;
    launchers.login = &terminalRun;
    launchers.mstsc = &mstscStart;
    launchers.winScp = &winSCPClient;
    launchers.http = &openHttpUrl;
    launchers.https = &openHttpsUrl;
    launchers.serial = &serialClient;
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

QStringList barWords(const QString& text)
{
    return text.split(u' ');
}

QString removeCommandWord(QString text, const QString& word)
{
    const QString lower = word + u' ';
    const QString upper = word.toUpper() + u' ';
    if (text.startsWith(lower)) {
        text.remove(0, lower.size());
    }
    if (text.startsWith(upper)) {
        text.remove(0, upper.size());
    }
    return text;
}

void searchBarRun(Context context, QString text)
{
    using Command = void (*)(const Context&, const QString&);
    const struct {
        const char* word;
        Command run;
    } commands[] = {
        { "qs", &runQs },
        { "start", &runStart },
        { "cmd", &runCmd },
        { "ipset", &runIpset },
        { "term", &runTerm },
        { "serial", &runSerial },
    };
    Registry::put<Qstart>(Qstart::tag);
    Registry::put<IpDataController>(IpDataController::tag);
    Registry::put<TerminalController>(TerminalController::tag);
    for (const auto& command : commands) {
        const QString word = QLatin1String(command.word);
        if (startsWithEither(text, word)) {
            command.run(context, removeCommandWord(text, word));
            return;
        }
    }
    // A command word in mixed case passes the gate but is no command.
}
