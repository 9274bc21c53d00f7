// The Linux form of the address changes against a real NetworkManager, run by nmfixture.sh in a
// network namespace of its own with a private bus and a DHCP server behind a veth pair.

#include "programstate.h"
#include "testsecrets.h"
#include "testutil.h"
#include "tools/ipconfig.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>

QT_BEGIN_NAMESPACE
// Outcomes shown as text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using namespace ipconfigtext;

// A clock whose waits end at once, remembering what was asked.
class InstantClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QCoro::Task<void> sleep(std::chrono::milliseconds delay) override
    {
        delays.append(delay);
        co_return;
    }
    QList<std::chrono::milliseconds> delays;
};

QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    if (!environment.isEmpty()) {
        process.setProcessEnvironment(environment);
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAll());
}

// Why this machine cannot run the fixture; empty when it can.
QString unavailable()
{
    if (geteuid() != 0) {
        return QStringLiteral("needs root (network namespaces, NetworkManager)");
    }
    for (const char* program : { "ip", "NetworkManager", "nmcli", "dnsmasq", "dbus-daemon", "unshare" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()
            && QStandardPaths::findExecutable(QString::fromLatin1(program), { "/usr/sbin", "/sbin" })
                   .isEmpty()) {
            return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
        }
    }
    if (!QFile::exists(QStringLiteral("/usr/lib/polkit-1/polkitd"))) {
        return QStringLiteral("polkitd is not installed");
    }
    return {};
}

} // namespace

class NetworkManagerTest : public VarnekTest {
protected:
    // Starts the fixture; withNetworkManager false gives the bus alone.
    void SetUp() override
    {
        const QString why = unavailable();
        if (!why.isEmpty()) {
            GTEST_SKIP() << why.toStdString();
        }
    }

    // Each test calls it as ASSERT_NO_FATAL_FAILURE(start()), so that a fixture that did not come up
    // ends the test.
    void start(bool withNetworkManager = true)
    {
        sweepLeftovers();
        static std::atomic<int> serial { 0 };
        const QString id = QStringLiteral("%1x%2").arg(QCoreApplication::applicationPid()).arg(serial++);
        // Under /tmp: an unprivileged client must be able to reach the bus socket through its parents.
        base = QStringLiteral("/tmp/vnk-nm-") + id;
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("BASE", base);
        environment.insert("NS", QStringLiteral("vnknm") + id);
        environment.insert("PEER", QStringLiteral("vnkpeer") + id);
        environment.insert("WITH_NM", withNetworkManager ? "1" : "0");
        environment.insert(
            "DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=") + base + "/dbus/system_bus_socket");
        started = true;
        QProcess up;
        up.setProcessEnvironment(environment);
        up.setProcessChannelMode(QProcess::MergedChannels);
        up.start(QStringLiteral(VARNEK_NM_FIXTURE), { "up" });
        ASSERT_TRUE(up.waitForFinished(60000));
        ASSERT_EQ(up.exitCode(), 0) << up.readAll().toStdString();
        address = QStringLiteral("unix:path=") + base + QStringLiteral("/dbus/system_bus_socket");
        ASSERT_TRUE(QDBusConnection::connectToBus(address, busName).isConnected());
        ifindex = linkIndex();
        ASSERT_GT(ifindex, 0);
        // The test's own thread goes into the namespace, as the program would run there: the card's
        // index is looked up where the card list was read.
        home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int inside = open(
            QFile::encodeName("/run/netns/" + environment.value("NS")).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(home, 0);
        ASSERT_GE(inside, 0);
        ASSERT_EQ(setns(inside, CLONE_NEWNET), 0);
        close(inside);
    }

    // Namespaces of a test run that was killed before its clean-up: their process is gone.
    static void sweepLeftovers()
    {
        static const QRegularExpression ours(QStringLiteral("^vnknm(\\d+)x(\\d+)\\b"));
        for (const QString& line : run("ip", { "netns", "list" }).split(u'\n')) {
            const QRegularExpressionMatch match = ours.match(line);
            if (!match.hasMatch() || QFile::exists("/proc/" + match.captured(1))) {
                continue;
            }
            const QString id = match.captured(1) + u'x' + match.captured(2);
            QProcessEnvironment leftover = QProcessEnvironment::systemEnvironment();
            leftover.insert("BASE", QStringLiteral("/tmp/vnk-nm-") + id);
            leftover.insert("NS", QStringLiteral("vnknm") + id);
            leftover.insert("PEER", QStringLiteral("vnkpeer") + id);
            run(QStringLiteral(VARNEK_NM_FIXTURE), { "down" }, leftover);
        }
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(busName);
        if (home >= 0) {
            setns(home, CLONE_NEWNET);
            close(home);
        }
        if (started) {
            QProcess down;
            down.setProcessEnvironment(environment);
            down.start(QStringLiteral(VARNEK_NM_FIXTURE), { "down" });
            down.waitForFinished(60000);
        }
    }

    QString inNamespace(QStringList words) const
    {
        words.prepend(environment.value("NS"));
        words.prepend("exec");
        words.prepend("netns");
        return run("ip", words, environment);
    }

    int linkIndex() const
    {
        const QString line = run("ip", { "-n", environment.value("NS"), "-o", "link", "show", "nm0" });
        return line.section(u':', 0, 0).toInt();
    }

    QString addresses() const { return inNamespace({ "ip", "-4", "-o", "addr", "show", "dev", "nm0" }); }
    QString routes() const { return inNamespace({ "ip", "-4", "route" }); }
    QString nameServers() const
    {
        return inNamespace({ "nmcli", "-t", "-f", "IP4.DNS", "device", "show", "nm0" });
    }
    QString profiles() const { return inNamespace({ "nmcli", "-t", "-f", "NAME,DEVICE", "connection" }); }

    AddressChange how()
    {
        AddressChange change;
        change.os = Os::Linux;
        change.clock = clock;
        change.busConnection = busName;
        change.afterChange = [this] { ++refreshes; };
        return change;
    }

    QMap<QString, QString> settings(
        QString ip, QString mask = "255.255.255.0", QString dns2 = "198.51.100.54")
    {
        return { { "idx", QString::number(ifindex) }, { "ip", ip }, { "mask", mask },
            { "gateway", "198.51.100.1" }, { "dns1", "198.51.100.53" }, { "dns2", dns2 } };
    }

    bool started = false;
    int home = -1;
    QString base;
    QString address;
    const QString busName = QStringLiteral("varnek-nm-test");
    QProcessEnvironment environment;
    int ifindex = 0;
    std::shared_ptr<InstantClock> clock = std::make_shared<InstantClock>();
    int refreshes = 0;
};

// The card starts without any profile: the first change makes one for it, later ones change that one.
TEST_F(NetworkManagerTest, StaticOnACardWithoutProfileThenDhcpThenStaticAgain)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_FALSE(profiles().contains("nm0"));

    EXPECT_EQ(runTask(setIP(settings("198.51.100.10"), how())), succeeded);
    EXPECT_EQ(clock->delays, QList<std::chrono::milliseconds>({ std::chrono::seconds(2) }));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(addresses().contains("inet 198.51.100.10/24")) << addresses().toStdString();
    EXPECT_TRUE(routes().contains("default via 198.51.100.1 dev nm0")) << routes().toStdString();
    EXPECT_EQ(nameServers(), "IP4.DNS[1]:198.51.100.53\nIP4.DNS[2]:198.51.100.54\n");
    EXPECT_EQ(profiles().count(":nm0"), 1);

    EXPECT_EQ(runTask(setDHCP(QString::number(ifindex), how())), succeeded);
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(
        QRegularExpression("inet 198\\.51\\.100\\.(5\\d|60)/24 .*dynamic").match(addresses()).hasMatch())
        << addresses().toStdString();
    EXPECT_FALSE(addresses().contains("198.51.100.10/"));
    EXPECT_TRUE(routes().contains("default via 198.51.100.1 dev nm0 proto dhcp")) << routes().toStdString();
    EXPECT_EQ(nameServers(), "IP4.DNS[1]:198.51.100.53\n");

    // A second static change over the first: one address, the new DNS list, still one profile.
    EXPECT_EQ(runTask(setIP(settings("198.51.100.20", "255.255.0.0", ""), how())), succeeded);
    const QString now = addresses();
    EXPECT_TRUE(now.contains("inet 198.51.100.20/16")) << now.toStdString();
    EXPECT_EQ(now.count("inet "), 1) << now.toStdString();
    EXPECT_EQ(nameServers(), "IP4.DNS[1]:198.51.100.53\n");
    EXPECT_EQ(profiles().count(":nm0"), 1);
}

// A mask NetworkManager cannot take as a prefix is refused with the form's message before any call.
TEST_F(NetworkManagerTest, RefusesANonContiguousMaskAndACardItDoesNotManage)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(runTask(setIP(settings("198.51.100.10", "255.0.255.0"), how())), formError);
    EXPECT_FALSE(profiles().contains("nm0"));

    QMap<QString, QString> elsewhere = settings("198.51.100.10");
    elsewhere["idx"] = "99999";
    EXPECT_EQ(runTask(setIP(elsewhere, how())), notManaged);
    EXPECT_EQ(runTask(setDHCP("99999", how())), notManaged);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(clock->delays.isEmpty());
}

// A connection that fails to activate (no DHCP server answers within the profile's own time-out) is
// reported as a failure, never as a change. The profile is one made outside the program.
TEST_F(NetworkManagerTest, AConnectionThatFailsToActivateIsAFailure)
{
    ASSERT_NO_FATAL_FAILURE(start());
    inNamespace({ "nmcli", "connection", "add", "type", "ethernet", "ifname", "nm0", "con-name", "office",
        "autoconnect", "no", "ipv6.method", "disabled", "ipv4.method", "manual", "ipv4.addresses",
        "198.51.100.30/24", "ipv4.dhcp-timeout", "2" });
    QFile pid(base + "/pids/dnsmasq");
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    run("kill", { QString::fromLatin1(pid.readAll().trimmed()) });
    const QString outcome = runTask(setDHCP(QString::number(ifindex), how()));
    EXPECT_TRUE(outcome.startsWith(setDHCPFailed)) << outcome.toStdString();
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(clock->delays.isEmpty());
    // The card's profile is the one changed, and no second one was made.
    EXPECT_EQ(inNamespace({ "nmcli", "-g", "ipv4.method,ipv4.addresses", "connection", "show", "office" }),
        "auto\n\n");
    EXPECT_EQ(profiles().count("\n"), 2) << profiles().toStdString(); // lo's and office
}

// Changing the addresses of a profile with a secret (here an 802.1X password) keeps the secret.
TEST_F(NetworkManagerTest, AProfilesSecretsSurviveTheChange)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString secret = QString::fromStdString(makeTestSecret("8021x"));
    inNamespace({ "nmcli", "connection", "add", "type", "ethernet", "ifname", "nm0", "con-name", "lab",
        "autoconnect", "no", "ipv6.method", "disabled", "802-1x.eap", "md5", "802-1x.identity", "bob",
        "802-1x.password", secret, "802-1x.auth-timeout", "1" });
    // No authenticator answers on the veth, so the activation itself fails; the profile is written first.
    runTask(setIP(settings("198.51.100.10"), how()));
    const QString kept
        = inNamespace({ "nmcli", "-s", "-g", "802-1x.password,ipv4.addresses", "connection", "show", "lab" });
    EXPECT_TRUE(kept == secret + "\n198.51.100.10/24\n")
        << "profile changed as expected: " << kept.contains("198.51.100.10/24");
}

TEST_F(NetworkManagerTest, SaysSoWhenNetworkManagerIsNotRunning)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    EXPECT_EQ(runTask(setIP(settings("198.51.100.10"), how())), noNetworkManager);
    EXPECT_EQ(runTask(setDHCP(QString::number(ifindex), how())), noNetworkManager);

    // No bus at all.
    AddressChange nowhere = how();
    QDBusConnection::connectToBus(QStringLiteral("unix:path=") + base + "/missing", "varnek-nm-nowhere");
    nowhere.busConnection = "varnek-nm-nowhere";
    EXPECT_EQ(runTask(setDHCP(QString::number(ifindex), nowhere)), noNetworkManager);
    QDBusConnection::disconnectFromBus("varnek-nm-nowhere");
    EXPECT_EQ(refreshes, 0);
}

// An unprivileged user (nobody) without an authentication agent: polkit says no, nothing changes,
// and no password is asked for.
TEST_F(NetworkManagerTest, PolkitRefusesAnUnprivilegedUser)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The bus takes the client's credentials when it connects.
    const QString nobodyBus = QStringLiteral("varnek-nm-nobody");
    ASSERT_EQ(setresuid(65534, 65534, 0), 0);
    const bool connected = QDBusConnection::connectToBus(address, nobodyBus).isConnected();
    ASSERT_EQ(setresuid(0, 0, 0), 0);
    ASSERT_TRUE(connected);

    AddressChange unprivileged = how();
    unprivileged.busConnection = nobodyBus;
    EXPECT_EQ(runTask(setIP(settings("198.51.100.10"), unprivileged)), notAuthorized);
    EXPECT_EQ(runTask(setDHCP(QString::number(ifindex), unprivileged)), notAuthorized);
    QDBusConnection::disconnectFromBus(nobodyBus);
    EXPECT_FALSE(profiles().contains("nm0"));
    EXPECT_FALSE(addresses().contains("inet "));
    EXPECT_EQ(refreshes, 0);
}

TEST(MaskPrefix, OnlyContiguousMasks)
{
    EXPECT_EQ(maskPrefixLength("255.255.255.0"), 24);
    EXPECT_EQ(maskPrefixLength("255.255.255.255"), 32);
    EXPECT_EQ(maskPrefixLength("0.0.0.0"), 0);
    EXPECT_EQ(maskPrefixLength("255.255.128.0"), 17);
    EXPECT_EQ(maskPrefixLength("255.0.255.0"), -1);
    EXPECT_EQ(maskPrefixLength("0.255.255.255"), -1);
    EXPECT_EQ(maskPrefixLength("255.255.255"), -1);
    EXPECT_EQ(maskPrefixLength(""), -1);
}
