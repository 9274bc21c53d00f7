#include "tools/desktop/programoptions.h"

#include <QCommandLineParser>

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help { { QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?") },
        QStringLiteral("显示本帮助并退出") };
    QCommandLineOption version { { QStringLiteral("v"), QStringLiteral("version") },
        QStringLiteral("显示版本并退出") };

    explicit Parser(const QStringList& arguments)
    {
        // "-platform", "-reverse" and Qt's other one-dash options are words, not runs of letters:
        // read as letters, "-reverse" would hold a "-v".
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOption(help);
        parser.addOption(version);
        parser.parse(arguments);
    }
};

CommandLineAnswer answered(const Parser& p)
{
    if (p.parser.isSet(p.help)) {
        return { 0, usageText(), {} };
    }
    if (p.parser.isSet(p.version)) {
        return { 0, versionText() + u'\n', {} };
    }
    return {};
}

} // namespace

QString versionText()
{
    return QStringLiteral("Varnek " VARNEK_VERSION_TEXT);
}

QString usageText()
{
    return QStringLiteral("用法: varnek [选项]\n"
                          "Varnek：面向网络和系统管理员的桌面工具箱。\n"
                          "\n"
                          "选项:\n"
                          "  -h, --help     显示本帮助并退出\n"
                          "  -v, --version  显示版本并退出\n"
                          "\n"
                          "另可使用 Qt 的通用选项，例如 -platform offscreen。\n"
                          "程序已在运行时，再次启动会切换到已打开的窗口。\n");
}

CommandLineAnswer answerInfoOptions(const QStringList& arguments)
{
    return answered(Parser(arguments));
}

CommandLineAnswer checkRemainingArguments(const QStringList& arguments)
{
    Parser p(arguments);
    if (CommandLineAnswer answer = answered(p); answer.exitCode) {
        return answer;
    }
    QStringList unknown;
    for (const QString& name : p.parser.unknownOptionNames()) {
        unknown << (name.size() == 1 ? u'-' + name : QStringLiteral("--") + name);
    }
    unknown << p.parser.positionalArguments();
    if (unknown.isEmpty()) {
        return {};
    }
    return { 2, {},
        QStringLiteral("varnek: 无法识别的参数: %1\n请运行 varnek --help 查看用法。\n")
            .arg(unknown.join(QStringLiteral(" "))) };
}
