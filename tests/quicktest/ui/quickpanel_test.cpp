// The quick test panel: its messages, its two windows and the launchers its buttons start.

#include "fakes.h"
#include "page/homepage/nettest.h"
#include "page/layout/router.h"
#include "quicktestfixture.h"
#include "testsecrets.h"
#include "tools/controllers/configcontroller.h"
#include "toplayer.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The panel over a shown 1280 × 720 host, with the stand-in clients at the bundled clients' places and
// PuTTY the configured client; the error dialog's messages are collected.
class QuickTestPanel : public QuickTestCore {
protected:
    void SetUp() override
    {
        QuickTestCore::SetUp();
        const QDir work(workDir());
        work.mkpath(QStringLiteral("app/WinSCP"));
        work.mkpath(QStringLiteral("log"));
        ASSERT_TRUE(FakePrograms::place(QStringLiteral("putty.exe"), putty()));
        ASSERT_TRUE(FakePrograms::place(QStringLiteral("WinSCP.exe"), winscp()));
        auto* config = Registry::put<ConfigController>(ConfigController::tag);
        // The Windows forms' words; the Linux ones are checked with the launchers.
        config->clientForms = Os::Windows;
        config->configData = Row { { QStringLiteral("selectTermType"), QStringLiteral("putty") } };
        host = std::make_unique<QWidget>();
        host->resize(1280, 720);
        Router::instance().setHost(host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(panel = new NetTestWindow);
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        QuickTestCore::TearDown();
    }

    static QString putty() { return QDir(workDir()).filePath(QStringLiteral("app/putty.exe")); }
    static QString winscp() { return QDir(workDir()).filePath(QStringLiteral("app/WinSCP/WinSCP.exe")); }
    // As the launchers name it: in the system's form.
    static QString puttyLog()
    {
        return nativePath(QDir(workDir()).filePath(QStringLiteral("log/putty.log")));
    }

    void fill(const QString& target, const QString& port = {}, const QString& user = {},
        const QString& password = {})
    {
        const QList<std::pair<const char*, QString>> fields { { "quickTarget", target },
            { "quickPort", port }, { "quickUser", user }, { "quickPassword", password } };
        for (const auto& [name, text] : fields) {
            auto* edit = panel->findChild<QLineEdit*>(QLatin1String(name));
            edit->clear();
            QTest::keyClicks(edit, text);
        }
    }
    void click(const char* name)
    {
        QTest::mouseClick(panel->findChild<QAbstractButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    Layer* dialog() const { return Router::instance().top(); }
    QString dialogText(const char* name) const { return topLayerText(QLatin1String(name)); }
    void clickBack() { QTest::mouseClick(dialog()->findChild<QAbstractButton*>("testBack"), Qt::LeftButton); }
    void clickBeside() { QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(3, 3)); }

    // The programs started, each as its name followed by its arguments.
    QList<QStringList> started() const
    {
        QList<QStringList> commands;
        for (const FakePrograms::Call& call : fakes.allCalls()) {
            commands.append(QStringList { call.program } + call.arguments);
        }
        return commands;
    }

    FakePrograms fakes;
    std::unique_ptr<QWidget> host;
    NetTestWindow* panel = nullptr;
};

TEST_F(QuickTestPanel, EveryButtonRefusesAnEmptyTargetAndStartsNothing)
{
    const QString target = QStringLiteral("目标地址或域名不能为空!");
    const QString ip = QStringLiteral("ip地址或域名不能为空!");
    const QList<std::pair<const char*, QString>> rows {
        { "quickPing", target },
        { "quickPortTest", QStringLiteral("目标地址或端口不能为空!") },
        { "quickTrace", ip },
        { "quickSsh", target },
        { "quickRdp", target },
        { "quickTelnet", target },
        { "quickSftp", ip },
        { "quickScp", ip },
        { "quickFtp", ip },
        { "quickHttps", ip },
        { "quickHttp", ip },
    };
    fill({}, QStringLiteral("22"), QStringLiteral("root"), QStringLiteral("x"));
    for (const auto& [button, message] : rows) {
        errors.clear();
        click(button);
        EXPECT_EQ(errors, QStringList { message }) << button;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Router::instance().depth(), 0);
    EXPECT_TRUE(fakes.allCalls().isEmpty());
}

TEST_F(QuickTestPanel, PortTestChecksItsPortAndRunsUpTo65535)
{
    const QList<std::pair<QString, QString>> refused {
        { QString(), QStringLiteral("目标地址或端口不能为空!") },
        { QStringLiteral("0"), QStringLiteral("端口填写错误!") },
        { QStringLiteral("65536"), QStringLiteral("端口填写错误!") },
    };
    for (const auto& [port, message] : refused) {
        errors.clear();
        fill(loopback, port);
        click("quickPortTest");
        EXPECT_EQ(errors, QStringList { message }) << port.toStdString();
        EXPECT_EQ(Router::instance().depth(), 0);
    }
    // Only digits reach the field, five at most.
    fill(loopback, QStringLiteral("6a5.5-35x9"));
    EXPECT_EQ(panel->findChild<QLineEdit*>("quickPort")->text(), QStringLiteral("65535"));
    errors.clear();
    click("quickPortTest");
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Router::instance().depth(), 1);
    // The window opens on "检测中..."; a refused connection may already have come back (at once on
    // some systems), and then what follows is about port 65535.
    const QString shown = dialogText("dialogText");
    EXPECT_TRUE(shown == QStringLiteral("检测中...")
        || shown.startsWith(QStringLiteral("检测中...\n127.0.0.1 地址上的 65535 端口")))
        << shown.toStdString();
}

TEST_F(QuickTestPanel, PortTestWindowShowsTheWholeResultAtTheEndAndClosesByAClickBeside)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString port = QString::number(server.serverPort());
    fill(loopback, port);
    click("quickPortTest");
    for (int probe = 1; probe <= 5; ++probe) {
        ASSERT_TRUE(waitForPause(probe));
        EXPECT_EQ(dialogText("dialogText"), QStringLiteral("检测中..."));
        clock->advance(200ms);
    }
    ASSERT_TRUE(waitUntil([&] { return dialogText("dialogText").endsWith(QStringLiteral("检测完成...")); }));
    EXPECT_EQ(dialogText("dialogText"), controller->tcpOutput);
    EXPECT_EQ(dialogText("dialogText").count(QStringLiteral(" 端口开放.延迟:")), 5);
    clickBeside();
    EXPECT_EQ(Router::instance().depth(), 0);
}

TEST_F(QuickTestPanel, CommandWindowStaysOnAClickBesideAndBackEndsTheRunningTrace)
{
    fakes.setHold(QStringLiteral("tracert"), 20000);
    fill(loopback);
    click("quickTrace");
    ASSERT_EQ(Router::instance().depth(), 1);
    ASSERT_TRUE(waitUntil([&] { return dialogText("commandText").contains(QStringLiteral("跟踪完成。")); }));
    const QStringList traceWords { QStringLiteral("-d"), QStringLiteral("-w"), QStringLiteral("300"),
        loopback };
    EXPECT_EQ(fakes.calls(QStringLiteral("tracert")), QList<QStringList> { traceWords });
    const qint64 pid = controller->cmdPid;
    ASSERT_GT(pid, 0);

    clickBeside();
    EXPECT_EQ(Router::instance().depth(), 1);
    EXPECT_FALSE(processGone(pid));

    clickBack();
    EXPECT_EQ(Router::instance().depth(), 0);
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }));
    // The text stays with the controller.
    EXPECT_TRUE(controller->cmdOutput.contains(QStringLiteral("跟踪完成。")));
}

TEST_F(QuickTestPanel, PingButtonShowsTheOutputAsItArrives)
{
    fakes.setLineDelay(QStringLiteral("ping"), 30);
    fill(loopback);
    click("quickPing");
    ASSERT_TRUE(waitUntil(
        [&] { return dialogText("commandText").contains(QStringLiteral("来自 127.0.0.1 的回复")); }));
    EXPECT_FALSE(dialogText("commandText").contains(QStringLiteral("统计信息")));
    ASSERT_TRUE(waitUntil([&] { return dialogText("commandText").contains(QStringLiteral("平均 = 0ms")); }));
    EXPECT_EQ(fakes.calls(QStringLiteral("ping")), QList<QStringList> { { loopback } });
    clickBack();
    EXPECT_EQ(Router::instance().depth(), 0);
}

TEST_F(QuickTestPanel, LoginButtonsStartTheirLaunchersWithTheTypedValues)
{
    const QString secret = QString::fromStdString(makeTestSecret("quick1"));
    struct Case {
        const char* button;
        QString port;
        QString user;
        QString password;
        QList<QStringList> expected;
    };
    const QString log = puttyLog();
    const QList<Case> cases {
        { "quickSsh", {}, "root", secret,
            { { "putty.exe", "-ssh", "-l", "root", "-pw", secret, loopback, "-sessionlog", log,
                "-logappend" } } },
        // Empty port, user and password: the launchers pick the defaults.
        { "quickSsh", {}, {}, {}, { { "putty.exe", "-ssh", loopback, "-sessionlog", log, "-logappend" } } },
        { "quickTelnet", "2323", "root", secret,
            { { "putty.exe", "-telnet", "-l", "root", "-P", "2323", loopback, "-sessionlog", log,
                "-logappend" } } },
        { "quickRdp", {}, "root", secret,
            { { FakePrograms::name("cmdkey"), "/generic:" + loopback, "/user:root", "/pass:" + secret },
                { FakePrograms::name("mstsc"), "/v:" + loopback } } },
        { "quickSftp", {}, "root", secret,
            { { "WinSCP.exe", "sftp://root:" + secret + "@" + loopback + ":22", "/newinstance" } } },
        { "quickScp", "2222", {}, {}, { { "WinSCP.exe", "scp://" + loopback + ":2222", "/newinstance" } } },
        { "quickFtp", {}, {}, {}, { { "WinSCP.exe", "ftp://" + loopback + ":21", "/newinstance" } } },
        { "quickHttps", {}, {}, {}, { { FakePrograms::urlOpener(), "https://" + loopback } } },
        { "quickHttp", "8080", {}, {}, { { FakePrograms::urlOpener(), "http://" + loopback + ":8080" } } },
    };
    for (const Case& c : cases) {
        fakes.clearCalls();
        fill(loopback, c.port, c.user, c.password);
        click(c.button);
        ASSERT_TRUE(waitUntil([&] { return started().size() == c.expected.size(); })) << c.button;
        // Give a second command (mstsc after cmdkey) no chance to be missed, nor an extra one.
        QTest::qWait(50);
        EXPECT_EQ(started(), c.expected) << c.button;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(Router::instance().depth(), 0);
}

} // namespace
