// The command bar's words and prefixes: any text is decided without a crash, the words of a command
// put back together give the text they came from, and what a command hands on has the form its
// operation expects.

#include "common/fuzzsupport.h"
#include "tools/barcommand.h"

#include <QString>

namespace {

bool hasCommandWord(const QString& text)
{
    for (const char* word : { "qs ", "start ", "cmd ", "ipset ", "term ", "serial " }) {
        const QString lower = QLatin1String(word);
        if (text.startsWith(lower) || text.startsWith(lower.toUpper())) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const BarCommand command = parseBarCommand(text);
    FUZZ_ASSERT((command.kind == BarCommand::Kind::None) == !hasCommandWord(text));
    const QStringList& values = command.values;
    using Kind = BarCommand::Kind;
    switch (command.kind) {
    case Kind::None:
    case Kind::Dhcp:
        FUZZ_ASSERT(values.isEmpty());
        break;
    case Kind::Message:
        FUZZ_ASSERT(command.message.startsWith(QStringLiteral("命令格式错误,请检查.例: 'start "))
            || command.message == QStringLiteral("参数输入错误,请检查,例: 'cmd tcpping 192.168.1.1 80'"));
        break;
    case Kind::QuickLaunch:
    case Kind::Login:
    case Kind::Favourite:
        FUZZ_ASSERT(values.size() == 1 && text.endsWith(values[0]));
        break;
    case Kind::Open:
        FUZZ_ASSERT(values.size() == 2 && !values[0].contains(u' '));
        FUZZ_ASSERT(values[1].isEmpty() || values[1].startsWith(u' '));
        FUZZ_ASSERT(text.endsWith(values[0] + values[1]));
        break;
    case Kind::PortTest:
        FUZZ_ASSERT(values.size() == 2 && !values[0].contains(u' ') && !values[1].contains(u' '));
        FUZZ_ASSERT(values[0] == values[0].toLower() && values[1] == values[1].toLower());
        break;
    case Kind::CommandWindow:
        FUZZ_ASSERT(!values.isEmpty());
        FUZZ_ASSERT(text.endsWith(values.join(u' ')));
        FUZZ_ASSERT(values.join(u' ') == removeCommandWord(text, QStringLiteral("cmd")));
        break;
    case Kind::Serial:
        FUZZ_ASSERT(values.size() == 2 && !values[0].contains(u' ') && !values[1].isEmpty());
        break;
    case Kind::Client: {
        static const QStringList keywords { "ssh", "telnet", "mstsc", "sftp", "scp", "ftp", "http", "https" };
        FUZZ_ASSERT(keywords.contains(command.client) && values.size() == 4);
        for (const QString& value : values) {
            FUZZ_ASSERT(!value.contains(u' '));
        }
        if (command.client.startsWith(QLatin1String("http"))) {
            FUZZ_ASSERT(values[2].isEmpty() && values[3].isEmpty());
        }
        break;
    }
    }
    // The same text decides the same way.
    const BarCommand again = parseBarCommand(text);
    FUZZ_ASSERT(again.kind == command.kind && again.values == values && again.message == command.message
        && again.client == command.client);
    return 0;
}
