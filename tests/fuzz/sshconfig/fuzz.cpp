// OpenSSH's client configuration: any bytes, as the configuration and as a file it may include (so an
// Include of it loops), give logins of concrete aliases with valid ports, each alias once.

#include "common/fuzzsupport.h"
#include "tools/imports/sshconfig.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    SshConfigFiles files;
    files.read = [&](const QString& path) -> std::optional<QByteArray> {
        if (path == u"/h/.ssh/config" || path == u"/h/.ssh/inc") {
            return text;
        }
        return std::nullopt;
    };
    files.glob = [](const QString& pattern) {
        if (pattern.endsWith(u'*')) {
            return QStringList { "/h/.ssh/config", "/h/.ssh/inc" };
        }
        return QStringList { pattern };
    };
    const LoginImport import = readSshConfig("/h/.ssh/config", "/h/.ssh", "/h", files);
    FUZZ_ASSERT(import.logins.size() <= maxImportEntries);
    QSet<QString> names;
    for (const ImportedLogin& login : import.logins) {
        FUZZ_ASSERT(!login.name.isEmpty() && !login.name.contains(u'*') && !login.name.contains(u'?'));
        FUZZ_ASSERT(!login.name.startsWith(u'!'));
        FUZZ_ASSERT(login.protocol == u"SSH" && isImportablePort(login.port));
        FUZZ_ASSERT(!names.contains(login.name));
        names.insert(login.name);
    }
    return 0;
}
