#include "tools/barcommand.h"

namespace {

const QString tcppingUsage = QStringLiteral("参数输入错误,请检查,例: 'cmd tcpping 192.168.1.1 80'");

bool startsWithEither(const QString& text, const QString& word)
{
    return text.startsWith(word + u' ') || text.startsWith(word.toUpper() + u' ');
}

BarCommand make(BarCommand::Kind kind, QStringList values = {})
{
    BarCommand command;
    command.kind = kind;
    command.values = std::move(values);
    return command;
}

BarCommand message(const QString& text)
{
    BarCommand command;
    command.kind = BarCommand::Kind::Message;
    command.message = text;
    return command;
}

BarCommand parseCmd(const QString& rest)
{
    if (startsWithEither(rest, QStringLiteral("start"))) {
        const QString target = removeCommandWord(rest, QStringLiteral("start"));
        const qsizetype blank = target.indexOf(u' ');
        if (blank < 0) {
            return make(BarCommand::Kind::Open, { target, QString() });
        }
        // The arguments keep the blank that ends the path.
        return make(BarCommand::Kind::Open, { target.left(blank), target.mid(blank) });
    }
    if (startsWithEither(rest, QStringLiteral("tcpping"))) {
        const QString lower = rest.toLower();
        const QStringList words = barWords(lower.mid(QLatin1String("tcpping ").size()));
        if (words.size() < 2) {
            return message(tcppingUsage);
        }
        return make(BarCommand::Kind::PortTest, { words[0], words[1] });
    }
    return make(BarCommand::Kind::CommandWindow, barWords(rest));
}

BarCommand parseIpset(const QString& rest)
{
    if (rest.startsWith(QLatin1String("dhcp")) || rest.startsWith(QLatin1String("DHCP"))) {
        return make(BarCommand::Kind::Dhcp);
    }
    return make(BarCommand::Kind::Favourite, { rest });
}

BarCommand parseSerial(const QString& rest)
{
    const QStringList words = barWords(rest);
    const QString baud = words.size() < 2 || words[1].isEmpty() ? QStringLiteral("9600") : words[1];
    return make(BarCommand::Kind::Serial, { words[0], baud });
}

// The client keywords of "start", in the order they are looked for, with the message for a wrong
// number of words (none: any number).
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

BarCommand parseStart(const QString& rest)
{
    const Client* client = nullptr;
    for (const Client& candidate : clients) {
        if (startsWithEither(rest, QLatin1String(candidate.keyword))) {
            client = &candidate;
            break;
        }
    }
    if (!client) {
        return message(QString::fromUtf8(clients[0].usage));
    }
    // The keyword and its blank make at least two words; at most the four values may follow it.
    const QStringList words = barWords(rest);
    if (client->usage && words.size() > 5) {
        return message(QString::fromUtf8(client->usage));
    }
    BarCommand command = make(BarCommand::Kind::Client);
    command.client = QLatin1String(client->keyword);
    const int taken = client->usage ? 4 : 2;
    for (int at = 1; at <= 4; ++at) {
        command.values << (at <= taken ? words.value(at) : QString());
    }
    return command;
}

} // namespace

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

BarCommand parseBarCommand(const QString& text)
{
    const struct {
        const char* word;
        BarCommand (*parse)(const QString& rest);
    } commands[] = {
        { "qs", [](const QString& rest) { return make(BarCommand::Kind::QuickLaunch, { rest }); } },
        { "start", &parseStart },
        { "cmd", &parseCmd },
        { "ipset", &parseIpset },
        { "term", [](const QString& rest) { return make(BarCommand::Kind::Login, { rest }); } },
        { "serial", &parseSerial },
    };
    for (const auto& command : commands) {
        const QString word = QLatin1String(command.word);
        if (startsWithEither(text, word)) {
            return command.parse(removeCommandWord(text, word));
        }
    }
    // A command word in mixed case passes the gate but is no command.
    return {};
}

std::optional<QString> barHistoryLine(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QString rest = removeCommandWord(text, QStringLiteral("start"));
    if (rest.size() == text.size()) {
        return text;
    }
    // keyword, host, port, user: a fifth word and any after it may be a password.
    constexpr int keptWords = 4;
    qsizetype end = text.size() - rest.size();
    for (int word = 0; word < keptWords; ++word) {
        const qsizetype blank = text.indexOf(u' ', end);
        if (blank < 0) {
            return text;
        }
        end = blank + (word + 1 < keptWords ? 1 : 0);
    }
    return text.left(end);
}
