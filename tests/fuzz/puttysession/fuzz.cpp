// PuTTY's saved sessions: the first line of the input is an escaped session name, read in both
// systems' forms, the rest a session file. A session gives one login or one problem, never both;
// a login has a host without "@", SSH or Telnet and a valid port.

#include "common/fuzzsupport.h"
#include "tools/imports/puttysessions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray escaped = newline < 0 ? input : input.left(newline);
    const QByteArray file = newline < 0 ? QByteArray() : input.mid(newline + 1);
    const QString name = puttySessionName(escaped, Os::Linux);
    puttySessionName(escaped, Os::Windows);
    // An escaped name is never shorter than the name's UTF-8.
    FUZZ_ASSERT(name.toUtf8().size() <= escaped.size() || name.contains(QChar::ReplacementCharacter));

    const LoginImport import = loginsFromPuttySessions({ { name, puttySessionValues(file) } });
    FUZZ_ASSERT(import.logins.size() + import.problems.size() <= 1);
    for (const ImportedLogin& login : import.logins) {
        FUZZ_ASSERT(!login.host.isEmpty() && !login.host.contains(u'@'));
        FUZZ_ASSERT(login.protocol == u"SSH" || login.protocol == u"TELNET");
        FUZZ_ASSERT(isImportablePort(login.port));
        FUZZ_ASSERT(login.name == name);
    }
    return 0;
}
