#include "tools/platform/platform.h"

#include "tools/platform/native.h"

#include <QStringDecoder>

#include <algorithm>

bool isPathName(const QString& name, Os os)
{
    switch (os) {
    case Os::Windows:
        return name.contains(u'/') || name.contains(u'\\') || name.contains(u':');
    case Os::Linux:
        return name.contains(u'/');
    }
    return false;
}

ProcessArguments processArgumentsFor(const QStringList& arguments, Os os)
{
    switch (os) {
    case Os::Windows:
        return { {}, windowsArguments(arguments) };
    case Os::Linux:
        return { arguments, {} };
    }
    return {};
}

QString windowsArgument(const QString& argument)
{
    // Besides blanks and quotes, cmd's operators are quoted too: a word reaching cmd /c unquoted would
    // let a file name such as "a&b.exe" run a second command. Other programs read the quoted word the
    // same as the bare one.
    static const QString special = QStringLiteral(" \t\n\v\"&|<>^()");
    const bool needsQuotes = argument.isEmpty()
        || std::any_of(argument.begin(), argument.end(), [](QChar ch) { return special.contains(ch); });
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

QString windowsArguments(const QStringList& arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString& argument : arguments) {
        quoted.append(windowsArgument(argument));
    }
    return quoted.join(u' ');
}

QString windowsCommandLine(const QString& program, const QStringList& arguments)
{
    // The program name is parsed by other rules (no escapes), and a file name holds no quote. Qt puts
    // a program it starts in front of the native arguments in the same way.
    QString line = program.isEmpty() || program.contains(u' ') || program.contains(u'\t')
        ? u'"' + program + u'"'
        : program;
    if (!arguments.isEmpty()) {
        line += u' ';
        line += processArgumentsFor(arguments, Os::Windows).nativeArguments;
    }
    return line;
}

unsigned consoleCodePage(Os os)
{
    switch (os) {
    case Os::Windows:
        return native::oemCodePage();
    case Os::Linux:
        return 0;
    }
    return 0;
}

QString decodeConsoleOutput(QByteArrayView bytes, Os os)
{
    if (bytes.isEmpty()) {
        return QString();
    }
    const unsigned codePage = consoleCodePage(os);
    if (codePage != 0) {
        // Console programs write in the OEM code page, not the ANSI one QStringDecoder::System means.
        return native::decodeCodePage(bytes, codePage);
    }
    QStringDecoder decoder(QStringDecoder::System);
    return decoder.decode(bytes);
}
