// The readers of other programs' saved logins and of the favourites file: pure functions over bytes.

#include "testutil.h"
#include "tools/imports/ipfavourites.h"
#include "tools/imports/puttysessions.h"
#include "tools/imports/sshconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Files held in memory; a pattern ending in "*" names those that begin with what comes before it.
struct MemoryFiles {
    QMap<QString, QByteArray> files;

    SshConfigFiles seam() const
    {
        SshConfigFiles seam;
        seam.read = [this](const QString& path) -> std::optional<QByteArray> {
            if (!files.contains(path)) {
                return std::nullopt;
            }
            return files.value(path);
        };
        seam.glob = [this](const QString& pattern) {
            QStringList found;
            for (const QString& path : files.keys()) {
                if (pattern.endsWith(u'*') ? path.startsWith(pattern.chopped(1)) : path == pattern) {
                    found << path;
                }
            }
            return found;
        };
        return seam;
    }
};

QStringList loginTexts(const LoginImport& import)
{
    QStringList texts;
    for (const ImportedLogin& login : import.logins) {
        texts << QStringList { login.name, login.protocol, login.host, login.port, login.user }.join(u'|');
    }
    return texts;
}

LoginImport readConfig(const MemoryFiles& files)
{
    return readSshConfig(
        QStringLiteral("/h/.ssh/config"), QStringLiteral("/h/.ssh"), QStringLiteral("/h"), files.seam());
}

} // namespace

TEST(SshConfigReader, TakesConcreteHostsWithTheirFirstValues)
{
    const struct {
        const char* name;
        QByteArray text;
        QStringList logins;
    } cases[] = {
        { "defaults: HostName is the alias, Port 22, no user", "Host web\n", { "web|SSH|web|22|" } },
        { "keywords in any case, values of the host's own block",
            "Host db\n  HOSTNAME 10.0.0.5\n  port 2222\n  User admin\n", { "db|SSH|10.0.0.5|2222|admin" } },
        { "\"=\" separators, tabs and CRLF",
            "Host=a\r\n\tHostName=127.0.0.2\r\n\tPort = 2200\r\nUser\t=\tbob\r\n",
            { "a|SSH|127.0.0.2|2200|bob" } },
        { "double and single quotes keep blanks", "Host \"my box\"\n HostName \"box.example\"\n User 'a b'\n",
            { "my box|SSH|box.example|22|a b" } },
        { "the first value wins, also from a later block of the same host",
            "Host a\n User first\n User second\nHost a\n Port 23\n Port 24\n", { "a|SSH|a|23|first" } },
        { "patterns, negations and Match blocks are left out with their settings",
            "User global\nHost * !x\n User star\nHost b?\n Port 1\nMatch host c\n User m\nHost c\n",
            { "c|SSH|c|22|" } },
        { "several aliases on one line share the block", "Host one two *.lan\n User u\n",
            { "one|SSH|one|22|u", "two|SSH|two|22|u" } },
        { "comments, blank lines, %h in HostName", "# Host nope\n\nHost k # trailing\n HostName %h.example\n",
            { "k|SSH|k.example|22|" } },
    };
    for (const auto& c : cases) {
        MemoryFiles files;
        files.files.insert("/h/.ssh/config", c.text);
        const LoginImport import = readConfig(files);
        EXPECT_EQ(loginTexts(import), c.logins) << c.name;
        EXPECT_TRUE(import.problems.isEmpty()) << c.name << ": " << import.problems.join(';').toStdString();
    }
}

TEST(SshConfigReader, NamesBrokenLinesAndWrongPorts)
{
    MemoryFiles files;
    files.files.insert(
        "/h/.ssh/config", "Host a\n HostName \"unclosed\nHost b\n Port 70000\nHost c\n Port x\nHost d\n");
    const LoginImport import = readConfig(files);
    EXPECT_EQ(loginTexts(import), QStringList({ "a|SSH|a|22|", "d|SSH|d|22|" }));
    ASSERT_EQ(import.problems.size(), 3);
    EXPECT_TRUE(import.problems[0].contains("第2行"));
    EXPECT_TRUE(import.problems[1].startsWith("b: 端口错误"));
    EXPECT_TRUE(import.problems[2].startsWith("c: 端口错误"));
}

TEST(SshConfigReader, FollowsIncludesOnceAndStopsAtLoops)
{
    MemoryFiles files;
    files.files.insert("/h/.ssh/config", "Include conf.d/*\nInclude ~/other missing\nHost main\n");
    files.files.insert("/h/.ssh/conf.d/1", "Host one\n Include /h/.ssh/config\n");
    files.files.insert("/h/.ssh/conf.d/2", "Host two\n");
    files.files.insert("/h/other", "Host three\nInclude other\n");
    files.files.insert("/h/.ssh/other", "Include /h/.ssh/other\nHost four\n");
    const LoginImport import = readConfig(files);
    EXPECT_EQ(loginTexts(import),
        QStringList({ "one|SSH|one|22|", "two|SSH|two|22|", "three|SSH|three|22|", "four|SSH|four|22|",
            "main|SSH|main|22|" }));
    // The config including itself, and the file including itself.
    ASSERT_EQ(import.problems.size(), 2) << import.problems.join(';').toStdString();
    EXPECT_TRUE(import.problems[0].contains("Include 循环"));
    EXPECT_TRUE(import.problems[1].contains("Include 循环"));
}

TEST(SshConfigReader, MissingHugeAndCrowdedFilesGiveNoLogins)
{
    MemoryFiles files;
    LoginImport import = readConfig(files);
    EXPECT_TRUE(import.logins.isEmpty());
    EXPECT_EQ(import.problems.size(), 1);

    files.files.insert("/h/.ssh/config", "Host a\n" + QByteArray(maxSshConfigBytes, '#'));
    import = readConfig(files);
    EXPECT_TRUE(import.logins.isEmpty());
    EXPECT_TRUE(import.problems.value(0).contains("文件过大"));

    QByteArray crowded;
    for (int i = 0; i <= maxImportEntries; ++i) {
        crowded += "Host h" + QByteArray::number(i) + "\n";
    }
    files.files.insert("/h/.ssh/config", crowded);
    import = readConfig(files);
    EXPECT_TRUE(import.logins.isEmpty());
    EXPECT_EQ(import.problems.size(), 1);
}

TEST(SshConfigReader, ReadsTheDiskWithGlobbedIncludes)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(".ssh/config.d");
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(home.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(".ssh/config", "Include config.d/*.conf\nHost main\n");
    write(".ssh/config.d/a.conf", "Host a\n");
    write(".ssh/config.d/b.txt", "Host b\n");
    const LoginImport import
        = readSshConfig(home.filePath(".ssh/config"), home.filePath(".ssh"), home.path());
    EXPECT_EQ(loginTexts(import), QStringList({ "a|SSH|a|22|", "main|SSH|main|22|" }));
}

TEST(PuttySessions, NamesAreUnescapedInTheSystemsEncoding)
{
    EXPECT_EQ(puttySessionName("My%20Server%2Fprod", Os::Linux), "My Server/prod");
    EXPECT_EQ(puttySessionName("%E6%B5%8B%E8%AF%95", Os::Linux), "测试");
    EXPECT_EQ(puttySessionName("%B2%E2%CA%D4", Os::Windows), "测试"); // GBK on a Chinese Windows
    // A "%" without two hex digits after it stays.
    EXPECT_EQ(puttySessionName("100%%zz%4", Os::Linux), "100%%zz%4");
}

TEST(PuttySessions, SshAndTelnetSessionsBecomeLogins)
{
    const QList<PuttySession> sessions {
        { "Default Settings", puttySessionValues("HostName=\nProtocol=ssh\n") },
        { "web",
            puttySessionValues(
                "HostName=127.0.0.2\r\nPortNumber=2222\r\nUserName=root\r\nProtocol=ssh\r\n") },
        { "switch", puttySessionValues("HostName=admin@127.0.0.3\nPortNumber=23\nProtocol=telnet\n") },
        { "plain", puttySessionValues("HostName=127.0.0.4\n") },
        { "serial", puttySessionValues("HostName=\nProtocol=serial\n") },
        { "empty", puttySessionValues("Protocol=ssh\nPassword=x=y\n") },
        { "badport", puttySessionValues("HostName=h\nPortNumber=0\n") },
    };
    const LoginImport import = loginsFromPuttySessions(sessions);
    EXPECT_EQ(loginTexts(import),
        QStringList({ "web|SSH|127.0.0.2|2222|root", "switch|TELNET|127.0.0.3|23|admin",
            "plain|SSH|127.0.0.4|22|" }));
    EXPECT_EQ(import.problems,
        QStringList({ "serial: 不支持的协议 serial", "empty: 没有主机地址", "badport: 端口错误 (0)" }));
}

TEST(PuttySessions, BothFormsReadTheirStore)
{
    QTemporaryDir home;
    // Linux: one file a session in ~/.putty/sessions.
    const QString folder = puttySessionsLocation(Os::Linux, home.path());
    EXPECT_EQ(folder, home.filePath(".putty/sessions"));
    QDir().mkpath(folder);
    QFile file(folder + "/lab%20one");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("HostName=127.0.0.5\nPortNumber=22\nUserName=u\n");
    file.close();
    QList<PuttySession> sessions = readPuttySessions(Os::Linux, folder);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].name, "lab one");
    EXPECT_EQ(sessions[0].values.value("HostName"), "127.0.0.5");

    // Windows: a registry key a session, PortNumber a number. On Windows the sessions are written to a
    // key of the test's own in the registry (removed afterwards), never PuTTY's; elsewhere QSettings
    // takes the same groups from an INI file.
    EXPECT_EQ(puttySessionsLocation(Os::Windows, home.path()),
        "HKEY_CURRENT_USER\\Software\\SimonTatham\\PuTTY\\Sessions");
    const QString software = QStringLiteral("HKEY_CURRENT_USER\\Software");
    const QString testKey
        = QStringLiteral("VarnekTests/PuttySessions-%1").arg(QCoreApplication::applicationPid());
    const QString store = hostOs == Os::Windows ? software + u'\\' + QString(testKey).replace(u'/', u'\\')
                                                : home.filePath("sessions.ini");
    struct RegistryCleanup {
        QString software;
        QString key;
        ~RegistryCleanup()
        {
            if (hostOs == Os::Windows) {
                QSettings tests(software, QSettings::NativeFormat);
                tests.remove(key);
                tests.beginGroup(QStringLiteral("VarnekTests"));
                const bool empty = tests.allKeys().isEmpty() && tests.childGroups().isEmpty();
                tests.endGroup();
                if (empty) {
                    tests.remove(QStringLiteral("VarnekTests"));
                }
            }
        }
    } cleanup { software, testKey };
    {
        QSettings writer(store, QSettings::NativeFormat);
        writer.setValue("lab%20two/HostName", "127.0.0.6");
        writer.setValue("lab%20two/PortNumber", 2022);
        writer.setValue("lab%20two/Protocol", "ssh");
    }
    sessions = readPuttySessions(Os::Windows, store);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].name, "lab two");
    EXPECT_EQ(loginTexts(loginsFromPuttySessions(sessions)), QStringList { "lab two|SSH|127.0.0.6|2022|" });

    EXPECT_TRUE(readPuttySessions(Os::Linux, home.filePath("none")).isEmpty());
}

TEST(FavouritesFile, ExportReadsBackAndBadEntriesAreNamed)
{
    const QList<Row> rows { Row { { "id", 1 }, { "name", "office" }, { "ipaddress", "192.168.001.010" },
                                { "mask", "255.255.255.0" }, { "gateway", "" }, { "dns1", QVariant() },
                                { "dns2", "" } },
        Row { { "id", 2 }, { "name", "" }, { "ipaddress", "10.0.0.2" }, { "mask", "255.0.0.0" },
            { "gateway", "10.0.0.1" }, { "dns1", "10.0.0.1" }, { "dns2", "8.8.8.8" } } };
    const FavouritesRead back = readFavouritesJson(favouritesJson(rows));
    EXPECT_TRUE(back.error.isEmpty());
    EXPECT_TRUE(back.problems.isEmpty());
    ASSERT_EQ(back.favourites.size(), 2);
    EXPECT_EQ(back.favourites[0].toMap(),
        (Row { { "id", QVariant() }, { "name", "office" }, { "ipaddress", "192.168.001.010" },
            { "mask", "255.255.255.0" }, { "gateway", "" }, { "dns1", "" }, { "dns2", "" } }));
    EXPECT_EQ(back.favourites[1].dns2, "8.8.8.8");

    const FavouritesRead mixed = readFavouritesJson(R"([
        {"name": "ok", "ipaddress": "10.0.0.1", "mask": "255.0.0.0"},
        {"name": "lab", "ipaddress": "192.168.01.10", "mask": "255.255.255.0", "gateway": "x"},
        {"ipaddress": 10, "mask": "255.0.0.0"},
        "text",
        {"name": "nomask", "ipaddress": "10.0.0.3"}
    ])");
    EXPECT_TRUE(mixed.error.isEmpty());
    ASSERT_EQ(mixed.favourites.size(), 1);
    EXPECT_EQ(mixed.favourites[0].name, "ok");
    EXPECT_EQ(mixed.problems,
        QStringList({ "第2条 lab: IP地址格式错误!, 地址格式错误!", "第3条: ipaddress 不是文本",
            "第4条: 不是配置", "第5条 nomask: 子网掩码不能为空!" }));
}

TEST(FavouritesFile, FilesThatAreNoListTakeNothing)
{
    QJsonArray crowded;
    for (int i = 0; i <= maxImportEntries; ++i) {
        crowded.append(QJsonObject { { "ipaddress", "10.0.0.1" }, { "mask", "255.0.0.0" } });
    }
    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        { "not JSON", "name,ipaddress\nx,10.0.0.1\n", "文件不是有效的JSON" },
        { "empty file", "", "文件不是有效的JSON" },
        { "an object", R"({"name": "x"})", "文件内容不是配置列表" },
        { "too many entries", QJsonDocument(crowded).toJson(QJsonDocument::Compact), "配置超过10000条" },
        { "too large", QByteArray(maxFavouritesFileBytes + 1, ' '), "文件过大" },
    };
    for (const auto& c : cases) {
        const FavouritesRead read = readFavouritesJson(c.bytes);
        EXPECT_TRUE(read.error.startsWith(QString::fromUtf8(c.error)))
            << c.name << ": " << read.error.toStdString();
        EXPECT_TRUE(read.favourites.isEmpty()) << c.name;
    }
}
