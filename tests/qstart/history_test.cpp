// The command bar's history and its offers while the user types.

#include "outputcapture.h"
#include "qstartfixture.h"
#include "testsecrets.h"
#include "tools/barcommand.h"
#include "tools/barcompletion.h"
#include "tools/controllers/commandhistory.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/terminalcontroller.h"

TEST(BarHistory, StartLinesLoseEverythingAfterTheUserName)
{
    const QString secret = QString::fromStdString(makeTestSecret("history pw"));
    const struct {
        QString typed;
        std::optional<QString> kept;
    } cases[] = {
        { "start ssh 127.0.0.1 22 root " + secret, "start ssh 127.0.0.1 22 root" },
        { "START mstsc h 3389 u " + secret + " more", "START mstsc h 3389 u" },
        { "start sftp h  u " + secret, "start sftp h  u" }, // an empty port is a word too
        { "start ssh 127.0.0.1 22 root", "start ssh 127.0.0.1 22 root" },
        { "start ssh 127.0.0.1", "start ssh 127.0.0.1" },
        { "qs web", "qs web" },
        { "cmd ping 127.0.0.1", "cmd ping 127.0.0.1" },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(barHistoryLine(c.typed), c.kept) << c.typed.toStdString();
    }
}

TEST(BarCompletion, OffersHistoryThenNamesByTheirBeginning)
{
    CompletionSources sources;
    sources.history = { "cmd ping 127.0.0.1", "qs web" };
    sources.quickCommands = { "web", "wiki", "" };
    sources.favourites = { "office", "10.0.0.1" };
    sources.logins = { "lab" };
    EXPECT_EQ(barCompletions("qs w", sources), QStringList({ "qs web", "qs wiki" }));
    EXPECT_EQ(barCompletions("W", sources), QStringList({ "qs web", "qs wiki" }));
    EXPECT_EQ(barCompletions("c", sources), QStringList({ "cmd ping 127.0.0.1" }));
    EXPECT_EQ(barCompletions("ipset ", sources), QStringList({ "ipset office", "ipset 10.0.0.1" }));
    EXPECT_EQ(barCompletions("la", sources), QStringList({ "term lab" }));
    EXPECT_EQ(barCompletions("qs web", sources), QStringList());
    EXPECT_EQ(barCompletions("", sources), QStringList());
    EXPECT_EQ(barCompletions("q", sources, 1), QStringList({ "qs web" }));
}

TEST_F(QstartTest, CompletionsComeFromTheListsAsTheControllersHoldThem)
{
    auto* history = Registry::put<CommandHistory>(CommandHistory::tag);
    // Lists not read yet hold their placeholder rows: nothing to offer from them.
    Registry::put<TerminalController>(TerminalController::tag);
    EXPECT_EQ(history->completions("term "), QStringList());
    addStored("Web", "C:\\web.exe", "web");
    auto* ipdata = Registry::put<IpDataController>(IpDataController::tag);
    ipdata->favourites = { Row { { "name", "" }, { "ipaddress", "10.0.0.1" } } };
    EXPECT_EQ(history->completions("w"), QStringList { "qs web" });
    EXPECT_EQ(history->completions("ipset"), QStringList { "ipset 10.0.0.1" });
}

TEST_F(QstartTest, HistoryKeepsTheLastHundredCommandsInATableOfItsOwn)
{
    auto* history = Registry::put<CommandHistory>(CommandHistory::tag);
    const QString secret = QString::fromStdString(makeTestSecret("history db pw"));
    runTask(history->remember("notepad")); // a search, not a command
    for (int i = 0; i < 105; ++i) {
        runTask(history->remember(QStringLiteral("cmd ping 127.0.0.%1").arg(i)));
    }
    runTask(history->remember("cmd ping 127.0.0.50")); // run again: to the front, once
    runTask(history->remember("start ssh 127.0.0.1 22 root " + secret));
    ASSERT_EQ(history->lines.size(), 100);
    EXPECT_EQ(history->lines[0], "start ssh 127.0.0.1 22 root");
    EXPECT_EQ(history->lines[1], "cmd ping 127.0.0.50");

    // A new run reads what the last one kept.
    Registry::remove<CommandHistory>(CommandHistory::tag);
    history = Registry::put<CommandHistory>(CommandHistory::tag);
    runTask(history->load());
    ASSERT_EQ(history->lines.size(), 100);
    EXPECT_EQ(history->lines[0], "start ssh 127.0.0.1 22 root");
    EXPECT_EQ(history->lines[1], "cmd ping 127.0.0.50");
    EXPECT_EQ(history->lines.last(), "cmd ping 127.0.0.6");
    EXPECT_FALSE(history->lines.contains("notepad"));

    // The start-up check still finds its five tables and touches nothing.
    OutputCapture output;
    startDatabase();
    EXPECT_TRUE(output.text().contains("表都全部存在,不进行创建")) << output.text().toStdString();
}
