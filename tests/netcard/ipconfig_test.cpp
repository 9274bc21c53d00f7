#include "cardtext.h"

#include "fakes.h"
#include "stdoutcapture.h"
#include "testutil.h"
#include "tools/ipconfig.h"

#include <QDir>
#include <QElapsedTimer>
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

    // No refresh comes later either.
    void expectNoRefresh()
    {
        waitUntil([] { return false; }, 100);
        EXPECT_EQ(reads, 0);
    }

    FakePrograms fakes;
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
    StdoutCapture capture;
    const QString outcome = runTask(setIP(settings()));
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
    runTask(setIP(settings("127.0.0.1", "127.0.0.53", "127.0.0.54")));
    const QList<QStringList> calls = fakes.calls("netsh");
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[2],
        (QStringList { "interface", "ip", "add", "dns", "12", "addr", "=127.0.0.54", "index", "=", "2" }));
}

TEST_F(NetshTest, EmptyGatewayAndDns1KeepTheirWords)
{
    runTask(setIP(settings("", "")));
    const QList<QStringList> calls = fakes.calls("netsh");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].last(), "gateway=");
    EXPECT_EQ(calls[1], (QStringList { "interface", "ip", "set", "dns", "12", "static" }));
}

TEST_F(NetshTest, DhcpCommands)
{
    EXPECT_EQ(runTask(setDHCP("12")), unknownOutcome);
    EXPECT_EQ(fakes.calls("netsh"),
        (QList<QStringList> {
            words("interface ipv4 set address 12 source=dhcp"), words("interface ip set dns 12 dhcp") }));
}

TEST_F(NetshTest, FailingCommandStopsTheScript)
{
    fakes.setExitCode("netsh", 1, 2);
    const QString outcome = runTask(setIP(settings("127.0.0.1", "127.0.0.53", "127.0.0.54")));
    EXPECT_EQ(outcome,
        setIPFailed
            + "ShellException(netsh interface ip set dns 12 static 127.0.0.53, exitCode 1, workingDirectory: "
            + QDir::toNativeSeparators(QDir::currentPath()) + ")");
    EXPECT_EQ(fakes.calls("netsh").size(), 2);
    expectNoRefresh();
}

TEST_F(NetshTest, MissingNetsh)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    const QString outcome = runTask(setDHCP("12"));
    qputenv("PATH", path);
    EXPECT_TRUE(outcome.startsWith(
        setDHCPFailed + "ShellException(netsh interface ipv4 set address 12 source=dhcp, error: "))
        << outcome.toStdString();
    EXPECT_TRUE(fakes.calls("netsh").isEmpty());
    expectNoRefresh();
}

// A netsh write that worked prints exactly "\r\n" (the stand-in's default): the text comes two seconds
// later and the card list is read again.
TEST_F(NetshTest, SuccessWaitsThenReadsTheCardsAgain)
{
    fakes.setOutput("netsh", "\r\n");
    QElapsedTimer timer;
    timer.start();
    const QString outcome = runTask(setIP(settings()));
    EXPECT_GE(timer.elapsed(), 1900);
    EXPECT_EQ(outcome, succeeded);
    EXPECT_TRUE(waitUntil([this] { return reads == 1; }, 1000));
}
