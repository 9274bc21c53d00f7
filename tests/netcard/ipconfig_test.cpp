#include "cardtext.h"

#include "fakes.h"
#include "manualclock.h"
#include "outputcapture.h"
#include "testutil.h"
#include "tools/ipconfig.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString setIPFailed = "命令执行出错,请检查是否已管理员权限启动本程序,IP地址是否冲突,error:";
const QString setDHCPFailed
    = "命令执行出错,请检查是否已管理员权限启动本程序,或者当前网卡已经是DHCP模式.error:";
const QString succeeded = "执行成功,如IP地址没有刷新,请手动刷新.";
const QString unknownOutcome = "未知错误,无法判断是否执行成功,请手动刷新确认.";

QMap<QString, QString> settings(QString gateway = "127.0.0.1", QString dns1 = "127.0.0.53", QString dns2 = "")
{
    return { { "name", "office" }, { "idx", "12" }, { "ip", "127.0.0.2" }, { "mask", "255.0.0.0" },
        { "gateway", gateway }, { "dns1", dns1 }, { "dns2", dns2 } };
}

QStringList words(const QString& line)
{
    return line.split(u' ');
}

} // namespace

class NetshTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // Anything but exactly "\r\n": the outcome is unknown and comes without the wait.
        fakes.setOutput("netsh", "Ok.\r\n");
    }

    // No refresh comes later either: it would follow the wait, and no wait was asked for.
    void expectNoRefresh()
    {
        drainEvents();
        EXPECT_TRUE(clock->delays().isEmpty());
        EXPECT_EQ(reads, 0);
    }

    // The Windows form, its wait on the test's clock and a refresh that counts the reads.
    AddressChange netsh()
    {
        AddressChange how;
        how.os = Os::Windows;
        how.clock = clock;
        how.afterChange = [this] { ++reads; };
        return how;
    }

    FakePrograms fakes;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST(NetshScript, TextForm)
{
    EXPECT_EQ(setIPScript(settings("127.0.0.1", "127.0.0.53", "127.0.0.54")),
        "netsh interface ip set address 12 source=static addr=127.0.0.2 mask=255.0.0.0 gateway=127.0.0.1\n"
        "  netsh interface ip set dns 12 static 127.0.0.53\n"
        "  netsh interface ip add dns 12 addr =127.0.0.54 index = 2\n  ");
    EXPECT_EQ(setDHCPScript("12"),
        "netsh interface ipv4 set address 12 source=dhcp\n  netsh interface ip set dns 12 dhcp");
}

TEST_F(NetshTest, WithoutDns2TwoCommandsRunAndNothingIsEchoed)
{
    OutputCapture capture;
    const QString outcome = runTask(setIP(settings(), netsh()));
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(outcome, unknownOutcome);
    EXPECT_EQ(fakes.calls("netsh"),
        (QList<QStringList> { words("interface ip set address 12 source=static addr=127.0.0.2 mask=255.0.0.0 "
                                    "gateway=127.0.0.1"),
            words("interface ip set dns 12 static 127.0.0.53") }));
    expectNoRefresh();
}

TEST_F(NetshTest, Dns2AddsAThirdCommand)
{
    runTask(setIP(settings("127.0.0.1", "127.0.0.53", "127.0.0.54"), netsh()));
    const QList<QStringList> calls = fakes.calls("netsh");
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[2],
        (QStringList { "interface", "ip", "add", "dns", "12", "addr", "=127.0.0.54", "index", "=", "2" }));
}

TEST_F(NetshTest, EmptyGatewayAndDns1KeepTheirWords)
{
    runTask(setIP(settings("", ""), netsh()));
    const QList<QStringList> calls = fakes.calls("netsh");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].last(), "gateway=");
    EXPECT_EQ(calls[1], (QStringList { "interface", "ip", "set", "dns", "12", "static" }));
}

TEST_F(NetshTest, DhcpCommands)
{
    EXPECT_EQ(runTask(setDHCP("12", netsh())), unknownOutcome);
    EXPECT_EQ(fakes.calls("netsh"),
        (QList<QStringList> {
            words("interface ipv4 set address 12 source=dhcp"), words("interface ip set dns 12 dhcp") }));
}

TEST_F(NetshTest, FailingCommandStopsTheScript)
{
    fakes.setExitCode("netsh", 1, 2);
    const QString outcome = runTask(setIP(settings("127.0.0.1", "127.0.0.53", "127.0.0.54"), netsh()));
    // The commands are secret: the text names the program, not its arguments.
    EXPECT_EQ(outcome,
        setIPFailed + "ShellException(netsh, exitCode 1, workingDirectory: "
            + QDir::toNativeSeparators(QDir::currentPath()) + ")");
    EXPECT_EQ(fakes.calls("netsh").size(), 2);
    expectNoRefresh();
}

TEST_F(NetshTest, MissingNetsh)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    const QString outcome = runTask(setDHCP("12", netsh()));
    qputenv("PATH", path);
    EXPECT_TRUE(outcome.startsWith(setDHCPFailed + "ShellException(netsh, error: program not found"))
        << outcome.toStdString();
    EXPECT_TRUE(fakes.calls("netsh").isEmpty());
    expectNoRefresh();
}

// A netsh write that worked prints exactly "\r\n" (the stand-in's default): the text comes two seconds
// after the last command and the card list is read again.
TEST_F(NetshTest, SuccessWaitsThenReadsTheCardsAgain)
{
    fakes.setOutput("netsh", "\r\n");
    std::optional<QString> outcome;
    auto watch = [](QCoro::Task<QString> task, std::optional<QString>* out) -> QCoro::Task<void> {
        *out = co_await std::move(task);
    }(setIP(settings(), netsh()), &outcome);

    ASSERT_TRUE(waitUntil([this] { return clock->sleepers() == 1; }));
    EXPECT_EQ(clock->delays(), QList<std::chrono::milliseconds>({ std::chrono::seconds(2) }));
    EXPECT_EQ(fakes.calls("netsh").size(), 2);
    clock->advance(std::chrono::milliseconds(1999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(reads, 0);

    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, succeeded);
    EXPECT_TRUE(waitUntil([this] { return reads == 1; }));
    runTask(std::move(watch));
}
