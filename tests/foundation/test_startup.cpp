#include "outputcapture.h"
#include "programstate.h"
#include "testutil.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/startup.h"
#include "tools/controllers/toolscontroller.h"
#include "tools/database/database.h"
#include "tools/fontwarmup.h"
#include "tools/paths.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using StartupTest = VarnekTest;

TEST_F(StartupTest, StartMakesEveryControllerAndTheDatabaseInTheWorkingDirectory)
{
    // The paths come from the working directory of the moment, not from an earlier setting.
    findPath(QDir::tempPath());
    OutputCapture quiet;
    startProgram(Context());
    EXPECT_EQ(programPaths().workDir, QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_NE(Registry::tryFind<ConfigController>(ConfigController::tag), nullptr);
    EXPECT_NE(Registry::tryFind<IpDataController>(IpDataController::tag), nullptr);
    EXPECT_NE(Registry::tryFind<ToolsController>(ToolsController::tag), nullptr);
    // The database check runs on without being awaited.
    ASSERT_TRUE(waitUntil([]() {
        try {
            return runTask(queryallDataFromTable(QStringLiteral("ipdata"))).isEmpty();
        } catch (const DatabaseError&) {
            return false; // the table is not there yet
        }
    }));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(StartupTest, StopFinishesQueuedWorkClosesAndLetsTheControllersGo)
{
    startDatabase();
    registerControllers();
    QPointer<IpDataController> controller = Registry::find<IpDataController>(IpDataController::tag);
    // Issued and not awaited, as a panel does just before the window closes.
    startDetached(saveData(Context(), QStringLiteral("todolist"), Row { { "title", "last" } }), "save");
    stopProgram();
    EXPECT_EQ(controller, nullptr);
    EXPECT_EQ(Registry::tryFind<IpDataController>(IpDataController::tag), nullptr);
    // The store was made before the close.
    const QList<Row> rows = runTask(queryallDataFromTable(QStringLiteral("todolist")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["title"].toString(), "last");
}

// The font warm-up's thread is joined however the start-up ends: a joinable thread left behind would
// end the program (std::terminate) on the way out.
TEST(FontWarmup, JoinsOnceWhetherJoinedOrNot)
{
    {
        FontWarmup left;
    }
    FontWarmup joined;
    joined.join();
    joined.join();
    SUCCEED();
}
