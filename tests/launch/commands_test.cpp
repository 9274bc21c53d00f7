#include "launchfixture.h"
#include "tools/launch/launchforms.h"
#include "tools/launch/nettest.h"
#include "tools/shell/shell.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

const QString host = QStringLiteral("127.0.0.1");
const QString user = QStringLiteral("admin");

using Start = std::function<QCoro::Task<void>(Context, LaunchSettings, LoginTarget)>;

const Start puttySsh = [](Context c, LaunchSettings s, LoginTarget t) {
    return puttySshClient(c, s, t.host, t.port, t.user, t.password);
};
const Start puttyTelnet = [](Context c, LaunchSettings s, LoginTarget t) {
    return puttyTelnetClient(c, s, t.host, t.port, t.user);
};
const Start xshellSsh = [](Context c, LaunchSettings s, LoginTarget t) {
    return xshellSSHClient(c, s, t.host, t.port, t.user, t.password);
};
const Start xshellTelnet = [](Context c, LaunchSettings s, LoginTarget t) {
    return xshellTelnetClient(c, s, t.host, t.port, t.user, t.password);
};
const Start crtSsh = [](Context c, LaunchSettings s, LoginTarget t) {
    return secureCRTSSHClient(c, s, t.host, t.port, t.user, t.password);
};
const Start crtTelnet
    = [](Context c, LaunchSettings s, LoginTarget t) { return secureCRTTelnetClient(c, s, t.host, t.port); };
Start winscp(const char* scheme)
{
    return [scheme](Context c, LaunchSettings s, LoginTarget t) {
        return winSCPClient(c, s, QString::fromLatin1(scheme), t.host, t.port, t.user, t.password);
    };
}
const Start rdp = [](Context c, LaunchSettings s, LoginTarget t) {
    return mstscStart(c, s, t.host, t.port, t.user, t.password);
};
// Serial launchers: the target's port is the serial port, its user the baud rate.
const Start puttySerial = [](Context c, LaunchSettings s, LoginTarget t) {
    s.serial = SerialLine { t.port, t.user };
    return puttySerialClient(c, s);
};
const Start crtSerial = [](Context c, LaunchSettings s, LoginTarget t) {
    s.serial = SerialLine { t.port, t.user };
    return secureCRTSerialClient(c, s);
};

LoginTarget login(QString port, QString name, QString password)
{
    return LoginTarget { host, std::move(port), std::move(name), std::move(password) };
}

struct CommandRow {
    const char* name;
    Start start;
    LoginTarget target;
    // The command text as the client's documentation gives it, blanks included; {com} and {baud} are
    // the serial port and rate (the target's port and user).
    const char* text;
};

} // namespace

class CommandTextTest : public LaunchTest {
protected:
    QString expand(QString text, const LoginTarget& target) const
    {
        return text.replace("{putty}", puttyPath())
            .replace("{log}", puttyLog())
            .replace("{winscp}", winscpPath())
            .replace("{xshell}", FakePrograms::path("Xshell"))
            .replace("{crt}", FakePrograms::path("SecureCRT"))
            .replace("{host}", target.host)
            .replace("{port}", target.port)
            .replace("{com}", target.port)
            .replace("{user}", target.user)
            .replace("{baud}", target.user)
            .replace("{password}", target.password);
    }

    // What the text gives when it is cut into lines and words as a shell would cut it, with each
    // program named as the stand-in records it.
    QList<QStringList> wordsOf(const QString& text) const
    {
        QList<QStringList> commands;
        for (const QString& line : text.split(u'\n')) {
            QStringList words = splitCommandLine(line.trimmed());
            if (!words.isEmpty()) {
                words[0] = FakePrograms::name(QFileInfo(words[0]).fileName());
                commands.append(words);
            }
        }
        return commands;
    }
};

// Every launcher's command for every case of its inputs: the client receives exactly the words the
// documented command text gives.
TEST_F(CommandTextTest, EachClientReceivesTheWordsOfItsCommandText)
{
    const QString w = testSecret;
    const CommandRow rows[] = {
        { "1 putty ssh, port, user and password", puttySsh, login("2222", user, w),
            R"( "{putty}" -ssh -l {user} -pw {password} -P {port} {host} -sessionlog "{log}" -logappend )" },
        { "2 putty ssh, port, no password", puttySsh, login("2222", user, ""),
            R"("{putty}" -ssh  -P {port} {host} -sessionlog "{log}" -logappend)" },
        { "2 putty ssh, port, password without user", puttySsh, login("2222", "", w),
            R"("{putty}" -ssh  -P {port} {host} -sessionlog "{log}" -logappend)" },
        { "2 putty ssh, 022 is a port of its own", puttySsh, login("022", "", ""),
            R"("{putty}" -ssh  -P {port} {host} -sessionlog "{log}" -logappend)" },
        { "3 putty ssh, empty port", puttySsh, login("", user, w),
            R"("{putty}" -ssh -l {user} -pw {password}  {host} -sessionlog "{log}" -logappend)" },
        { "3 putty ssh, port 22 is the default", puttySsh, login("22", user, w),
            R"("{putty}" -ssh -l {user} -pw {password}  {host} -sessionlog "{log}" -logappend)" },
        { "4 putty ssh, default port, no password", puttySsh, login("", user, ""),
            R"("{putty}" -ssh  {host} -sessionlog "{log}" -logappend)" },
        { "5 putty telnet, port and user, never a password", puttyTelnet, login("2323", user, w),
            R"("{putty}" -telnet -l {user} -P {port} {host} -sessionlog "{log}" -logappend)" },
        { "6 putty telnet, port, no user", puttyTelnet, login("2323", "", ""),
            R"("{putty}" -telnet  -P {port} {host} -sessionlog "{log}" -logappend)" },
        { "7 putty telnet, port 23, user", puttyTelnet, login("23", user, ""),
            R"("{putty}" -telnet -l {user}   {host} -sessionlog "{log}" -logappend )" },
        { "8 putty telnet, default port, no user", puttyTelnet, login("", "", ""),
            R"("{putty}" -telnet  {host} -sessionlog "{log}" -logappend)" },
        { "9 xshell ssh, port, user and password", xshellSsh, login("2222", user, w),
            R"( "{xshell}" -url ssh://{user}:{password}@{host}:{port}  )" },
        { "10 xshell ssh, port, user", xshellSsh, login("2222", user, ""),
            R"( "{xshell}" -url ssh://{user}@{host}:{port}  )" },
        { "11 xshell ssh, port, password without user", xshellSsh, login("2222", "", w),
            R"( "{xshell}" -url ssh://{host}:{port}  )" },
        { "12 xshell ssh, default port, user and password", xshellSsh, login("", user, w),
            R"( "{xshell}" -url ssh://{user}:{password}@{host}  )" },
        { "13 xshell ssh, port 22, user", xshellSsh, login("22", user, ""),
            R"( "{xshell}" -url ssh://{user}@{host}  )" },
        { "14 xshell ssh, nothing but the host", xshellSsh, login("", "", ""),
            R"( "{xshell}" -url ssh://{host}  )" },
        { "15 xshell telnet, port, user and password", xshellTelnet, login("2323", user, w),
            R"( "{xshell}" -url telnet://{user}:{password}@{host}:{port}  )" },
        { "15 xshell telnet, port 23, user", xshellTelnet, login("23", user, ""),
            R"( "{xshell}" -url telnet://{user}@{host}  )" },
        { "15 xshell telnet, port 22 is not telnet's", xshellTelnet, login("22", "", ""),
            R"( "{xshell}" -url telnet://{host}:{port}  )" },
        { "16 securecrt ssh, port, user and password", crtSsh, login("2222", user, w),
            R"( "{crt}" /SSH2  /ACCEPTHOSTKEYS  /AUTH password   {host}  /p {port} /L {user} /PASSWORD {password}  )" },
        { "17 securecrt ssh, port, user", crtSsh, login("2222", user, ""),
            R"( "{crt}" /SSH2  /ACCEPTHOSTKEYS  /AUTH password   {host}  /p {port} /L {user} )" },
        { "18 securecrt ssh, port, password without user", crtSsh, login("2222", "", w),
            R"("{crt}" /SSH2  /ACCEPTHOSTKEYS  /AUTH password   {host}  /p {port} )" },
        { "19 securecrt ssh, default port, user and password", crtSsh, login("", user, w),
            R"("{crt}" /SSH2  /ACCEPTHOSTKEYS  /AUTH password     {host} /L {user} /PASSWORD {password})" },
        { "20 securecrt ssh, port 22, user", crtSsh, login("22", user, ""),
            R"("{crt}" /SSH2  /ACCEPTHOSTKEYS  /AUTH password     {host} /L {user} )" },
        { "21 securecrt ssh, nothing but the host", crtSsh, login("", "", ""),
            R"("{crt}" /SSH2  /ACCEPTHOSTKEYS  /AUTH password     {host}  )" },
        { "22 securecrt telnet, port; neither user nor password", crtTelnet, login("2323", user, w),
            R"("{crt}"  /TELNET {host} {port})" },
        { "23 securecrt telnet, port 23", crtTelnet, login("23", user, w), R"("{crt}"  /TELNET {host})" },
        { "24 winscp sftp, user and password", winscp("sftp"), login("2222", user, w),
            R"("{winscp}" sftp://{user}:{password}@{host}:{port} /newinstance)" },
        { "24 winscp ftp, empty port is 21", winscp("ftp"), login("", user, w),
            R"("{winscp}" ftp://{user}:{password}@{host}:21 /newinstance)" },
        { "25 winscp sftp, user without password", winscp("sftp"), login("2222", user, ""),
            R"("{winscp}" sftp://{host}:{port} /newinstance)" },
        { "25 winscp scp, empty port is 22", winscp("scp"), login("", "", ""),
            R"("{winscp}" scp://{host}:22 /newinstance)" },
        { "25 winscp sftp, empty port is 22", winscp("sftp"), login("", "", w),
            R"("{winscp}" sftp://{host}:22 /newinstance)" },
        { "26 rdp, port, user and password", rdp, login("3390", user, w),
            "cmdkey /generic:{host}:{port} /user:{user} /pass:{password}\n      mstsc /v:{host}:{port}" },
        { "27 rdp, port, user without password", rdp, login("3390", user, ""), "mstsc /v:{host}:{port} " },
        { "28 rdp, default port, user and password", rdp, login("", user, w),
            "cmdkey /generic:{host} /user:{user} /pass:{password}\n      mstsc /v:{host}" },
        { "28 rdp, port 3389 is the default", rdp, login("3389", user, w),
            "cmdkey /generic:{host} /user:{user} /pass:{password}\n      mstsc /v:{host}" },
        { "29 rdp, password without user", rdp, login("", "", w), "mstsc /v:{host} " },
        { "putty serial", puttySerial, login("/dev/ttyS0", "9600", ""),
            R"("{putty}" -serial {com} -sercfg {baud},8,n,1,n -sessionlog "{log}" -logappend)" },
        { "putty serial, 128000 unchanged", puttySerial, login("COM3", "128000", ""),
            R"("{putty}" -serial {com} -sercfg {baud},8,n,1,n -sessionlog "{log}" -logappend)" },
        { "securecrt serial", crtSerial, login("COM3", "115200", ""),
            R"("{crt}"  /SERIAL {com} /BAUD {baud} /NOXON /NOCTS)" },
    };
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        fakes.clearCalls();
        runTask(row.start(Context(), settings(), row.target));
        EXPECT_EQ(started(), wordsOf(expand(QString::fromUtf8(row.text), row.target)));
        EXPECT_EQ(errors, QStringList());
    }
}

// A value keeps its blanks and quotes and stays one word; in the URL forms, user name and password
// are percent-encoded so that no character of theirs can end the part it stands in.
TEST_F(CommandTextTest, ValuesWithBlanksAndQuotesStayOneWord)
{
    const QString name = QStringLiteral("ad min");
    const QString password = testSecret + QStringLiteral(" a\"b' :@/;%");
    const QString encodedName = QStringLiteral("ad%20min");
    const QString encodedPassword = testSecret + QStringLiteral("%20a%22b%27%20%3A%40%2F%3B%25");
    const LoginTarget target = login("2222", name, password);
    struct {
        const char* name;
        Start start;
        QStringList words;
    } rows[] = {
        { "putty ssh", puttySsh,
            { "putty.exe", "-ssh", "-l", name, "-pw", password, "-P", "2222", host, "-sessionlog", puttyLog(),
                "-logappend" } },
        { "putty telnet", puttyTelnet,
            { "putty.exe", "-telnet", "-l", name, "-P", "2222", host, "-sessionlog", puttyLog(),
                "-logappend" } },
        { "securecrt ssh", crtSsh,
            { FakePrograms::name("SecureCRT"), "/SSH2", "/ACCEPTHOSTKEYS", "/AUTH", "password", host, "/p",
                "2222", "/L", name, "/PASSWORD", password } },
        { "xshell ssh", xshellSsh,
            { FakePrograms::name("Xshell"), "-url",
                "ssh://" + encodedName + ":" + encodedPassword + "@127.0.0.1:2222" } },
        { "winscp sftp", winscp("sftp"),
            { "WinSCP.exe", "sftp://" + encodedName + ":" + encodedPassword + "@127.0.0.1:2222",
                "/newinstance" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fakes.clearCalls();
        runTask(row.start(Context(), settings(), target));
        EXPECT_EQ(started(), QList<QStringList> { row.words });
    }

    fakes.clearCalls();
    runTask(mstscStart(Context(), settings(), "127.0.0.1 ", "", name, password));
    EXPECT_EQ(started(),
        (QList<QStringList> {
            { FakePrograms::name("cmdkey"), "/generic:127.0.0.1 ", "/user:" + name, "/pass:" + password },
            { FakePrograms::name("mstsc"), "/v:127.0.0.1 " } }));
}

// The Windows form is the one the product ships; both are built and checked here.
TEST(LaunchForms, BundledClientsUnderTheWorkingDirectoryInEachSystemsForm)
{
    const ClientPaths windows = clientPaths(QStringLiteral("C:\\Users\\op\\varnek"), Os::Windows);
    EXPECT_EQ(windows.putty, "C:\\Users\\op\\varnek\\app\\putty.exe");
    EXPECT_EQ(windows.puttyLog, "C:\\Users\\op\\varnek\\log\\putty.log");
    EXPECT_EQ(windows.winscp, "C:\\Users\\op\\varnek\\app\\WinSCP\\WinSCP.exe");
    const ClientPaths linux = clientPaths(QStringLiteral("/home/op/varnek/"), Os::Linux);
    EXPECT_EQ(linux.putty, "/home/op/varnek/app/putty.exe");
    EXPECT_EQ(linux.puttyLog, "/home/op/varnek/log/putty.log");
    EXPECT_EQ(linux.winscp, "/home/op/varnek/app/WinSCP/WinSCP.exe");

    // On Windows the argument holding a blank is quoted when the command line is formed, so it stays
    // one argument there too.
    const Command putty
        = launchforms::puttySsh(windows, LoginTarget { "127.0.0.1", "", "admin", "pass word" }).first();
    EXPECT_TRUE(putty.secret);
    EXPECT_EQ(windowsCommandLine(putty.program, putty.arguments),
        "C:\\Users\\op\\varnek\\app\\putty.exe -ssh -l admin -pw \"pass word\" 127.0.0.1 -sessionlog "
        "C:\\Users\\op\\varnek\\log\\putty.log -logappend");
}

TEST(LaunchForms, WebAddressesGoToTheShellOnWindowsAndToXdgOpenOnLinux)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_TRUE(urlOpenerFor(url, Os::Windows).shellOpen);
    const UrlOpener linux = urlOpenerFor(url, Os::Linux);
    EXPECT_FALSE(linux.shellOpen);
    EXPECT_EQ(linux.command.program, "xdg-open");
    EXPECT_EQ(linux.command.arguments, QStringList { "http://127.0.0.1:8080" });
}
