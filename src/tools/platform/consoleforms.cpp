#include "tools/platform/consoleforms.h"

namespace {

Command consoleCommand(const QString& program, QStringList arguments, Os os)
{
    Command command;
    command.program = program;
    command.arguments = std::move(arguments);
    command.errorsInOutput = os == Os::Linux;
    return command;
}

} // namespace

Command quickPingCommand(const QString& target, Os os)
{
    switch (os) {
    case Os::Windows:
        return consoleCommand(QStringLiteral("ping"), { target }, os);
    case Os::Linux:
        return consoleCommand(
            QStringLiteral("ping"), { QStringLiteral("-c"), QStringLiteral("4"), target }, os);
    }
    return {};
}

Command traceRouteCommand(const QString& target, Os os)
{
    switch (os) {
    case Os::Windows:
        return consoleCommand(QStringLiteral("tracert"),
            { QStringLiteral("-d"), QStringLiteral("-w"), QStringLiteral("300"), target }, os);
    case Os::Linux:
        return consoleCommand(QStringLiteral("traceroute"),
            { QStringLiteral("-n"), QStringLiteral("-w"), QStringLiteral("0.3"), target }, os);
    }
    return {};
}

ConsoleStreamDecoder::ConsoleStreamDecoder(Os os)
    : m_os(os)
    , m_locale(QStringDecoder::System)
{
}

QString ConsoleStreamDecoder::decode(QByteArrayView chunk)
{
    switch (m_os) {
    case Os::Windows:
        return m_gbk.decode(chunk);
    case Os::Linux:
        // The decoder keeps an incomplete character until its remaining bytes arrive.
        return m_locale.decode(chunk);
    }
    return {};
}

Command typedConsoleCommand(const QString& program, const QStringList& arguments, Os os)
{
    switch (os) {
    case Os::Windows:
        break;
    case Os::Linux:
        if (arguments.size() == 1 && program.compare(QLatin1String("ping"), Qt::CaseInsensitive) == 0) {
            return quickPingCommand(arguments.first(), os);
        }
        if (arguments.size() == 1 && program.compare(QLatin1String("tracert"), Qt::CaseInsensitive) == 0) {
            return traceRouteCommand(arguments.first(), os);
        }
        break;
    }
    Command command;
    command.program = program;
    command.arguments = arguments;
    return command;
}
