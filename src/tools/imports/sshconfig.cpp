#include "tools/imports/sshconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// ssh follows Include this deep, no deeper.
constexpr int maxIncludeDepth = 16;

struct HostValues {
    std::optional<QString> hostName;
    std::optional<QString> port;
    std::optional<QString> user;
};

bool isPattern(const QString& alias)
{
    return alias.startsWith(u'!') || alias.contains(u'*') || alias.contains(u'?');
}

// A line's keyword and its arguments. ssh separates the keyword by blanks or one "=", keeps text in
// double or single quotes together, and ends the line at a word that begins with "#".
struct Line {
    QString keyword;
    QStringList arguments;
    bool brokenQuote = false;
};

Line splitLine(QStringView text)
{
    Line line;
    qsizetype at = 0;
    const qsizetype end = text.size();
    auto blank = [&](qsizetype i) { return text[i] == u' ' || text[i] == u'\t'; };
    while (at < end && blank(at)) {
        ++at;
    }
    const qsizetype keywordStart = at;
    while (at < end && !blank(at) && text[at] != u'=') {
        ++at;
    }
    line.keyword = text.mid(keywordStart, at - keywordStart).toString().toLower();
    while (at < end && blank(at)) {
        ++at;
    }
    if (at < end && text[at] == u'=') {
        ++at;
    }
    while (at < end) {
        while (at < end && blank(at)) {
            ++at;
        }
        if (at >= end || text[at] == u'#') {
            break;
        }
        QString word;
        while (at < end && !blank(at)) {
            const QChar c = text[at];
            if (c == u'"' || c == u'\'') {
                const qsizetype close = text.indexOf(c, at + 1);
                if (close < 0) {
                    line.brokenQuote = true;
                    return line;
                }
                word += text.mid(at + 1, close - at - 1);
                at = close + 1;
            } else {
                word += c;
                ++at;
            }
        }
        line.arguments << word;
    }
    return line;
}

class Reader {
public:
    Reader(const QString& sshDir, const QString& home, const SshConfigFiles& files)
        : m_sshDir(sshDir)
        , m_home(home)
        , m_files(files)
    {
    }

    // A file that cannot be read is noted as a problem.
    void readFile(const QString& path, int depth)
    {
        const std::optional<QByteArray> bytes = m_files.read(path);
        if (!bytes) {
            m_result.problems << QStringLiteral("%1: 无法读取文件").arg(path);
            return;
        }
        if (bytes->size() > maxSshConfigBytes) {
            m_result.problems << QStringLiteral("%1: 文件过大,未读取").arg(path);
            return;
        }
        m_open << QFileInfo(path).absoluteFilePath();
        const QString text = QString::fromUtf8(*bytes);
        qsizetype lineNumber = 0;
        for (QStringView raw : QStringView(text).split(u'\n')) {
            ++lineNumber;
            if (raw.endsWith(u'\r')) {
                raw.chop(1);
            }
            const Line line = splitLine(raw);
            if (line.keyword.isEmpty() || line.keyword.startsWith(u'#')) {
                continue;
            }
            if (line.brokenQuote) {
                m_result.problems << QStringLiteral("%1 第%2行: 引号不成对,已跳过").arg(path).arg(lineNumber);
                continue;
            }
            take(line, path, depth);
        }
        m_open.removeLast();
    }

    LoginImport finish()
    {
        for (const QString& alias : std::as_const(m_order)) {
            const HostValues& values = m_hosts[alias];
            QString host = values.hostName.value_or(alias);
            host.replace(QStringLiteral("%h"), alias).replace(QStringLiteral("%%"), QStringLiteral("%"));
            const QString port = values.port.value_or(QStringLiteral("22"));
            if (!isImportablePort(port)) {
                m_result.problems << QStringLiteral("%1: 端口错误 (%2)").arg(alias, port);
                continue;
            }
            m_result.logins.append(
                { alias, QStringLiteral("SSH"), host, port, values.user.value_or(QString()) });
        }
        return std::move(m_result);
    }

    int hostCount() const { return int(m_order.size()); }

private:
    void take(const Line& line, const QString& path, int depth)
    {
        const QString& keyword = line.keyword;
        if (keyword == u"host") {
            m_current.clear();
            for (const QString& alias : line.arguments) {
                if (alias.isEmpty() || isPattern(alias)) {
                    continue;
                }
                if (!m_hosts.contains(alias)) {
                    m_order << alias;
                    m_hosts.insert(alias, {});
                }
                m_current << alias;
            }
        } else if (keyword == u"match") {
            m_current.clear();
        } else if (keyword == u"include") {
            for (const QString& pattern : line.arguments) {
                include(pattern, path, depth);
            }
        } else if (!line.arguments.isEmpty()) {
            std::optional<QString> HostValues::*field = nullptr;
            if (keyword == u"hostname") {
                field = &HostValues::hostName;
            } else if (keyword == u"port") {
                field = &HostValues::port;
            } else if (keyword == u"user") {
                field = &HostValues::user;
            }
            if (!field) {
                return;
            }
            for (const QString& alias : std::as_const(m_current)) {
                std::optional<QString>& value = m_hosts[alias].*field;
                if (!value) {
                    value = line.arguments.first();
                }
            }
        }
    }

    void include(QString pattern, const QString& from, int depth)
    {
        if (pattern.startsWith(QLatin1String("~/"))) {
            pattern = m_home + pattern.mid(1);
        } else if (QDir::isRelativePath(pattern)) {
            pattern = m_sshDir + u'/' + pattern;
        }
        if (depth + 1 >= maxIncludeDepth) {
            m_result.problems << QStringLiteral("%1: Include 层数过多,已跳过 %2").arg(from, pattern);
            return;
        }
        for (const QString& file : m_files.glob(pattern)) {
            if (m_open.contains(QFileInfo(file).absoluteFilePath())) {
                m_result.problems << QStringLiteral("%1: Include 循环,已跳过 %2").arg(from, file);
                continue;
            }
            readFile(file, depth + 1);
        }
    }

    QString m_sshDir;
    QString m_home;
    const SshConfigFiles& m_files;
    LoginImport m_result;
    QStringList m_open; // the files being read, outermost first
    QStringList m_order; // the aliases in the order they first appear
    QHash<QString, HostValues> m_hosts;
    QStringList m_current; // the aliases the lines now being read apply to
};

} // namespace

SshConfigFiles SshConfigFiles::disk()
{
    SshConfigFiles files;
    files.read = [](const QString& path) -> std::optional<QByteArray> {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        // One byte more than allowed is enough to tell a file that is too large.
        return file.read(maxSshConfigBytes + 1);
    };
    files.glob = [](const QString& pattern) {
        const QFileInfo info(pattern);
        if (!info.fileName().contains(u'*') && !info.fileName().contains(u'?')
            && !info.fileName().contains(u'[')) {
            return info.isFile() ? QStringList { pattern } : QStringList {};
        }
        QStringList found;
        const QDir dir = info.dir();
        for (const QString& name : dir.entryList({ info.fileName() }, QDir::Files, QDir::Name)) {
            found << dir.filePath(name);
        }
        return found;
    };
    return files;
}

LoginImport readSshConfig(
    const QString& path, const QString& sshDir, const QString& home, const SshConfigFiles& files)
{
    Reader reader(sshDir, home, files);
    reader.readFile(path, 0);
    if (reader.hostCount() > maxImportEntries) {
        LoginImport tooMany;
        tooMany.problems << QStringLiteral("%1: 主机超过%2个,未导入").arg(path).arg(maxImportEntries);
        return tooMany;
    }
    return reader.finish();
}
