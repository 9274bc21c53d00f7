#include "tools/controllers/startup.h"
#include "tools/desktop/logcategories.h"

#include "tools/controllers/commandhistory.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/controllers/qstart.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/controllers/toolscontroller.h"
#include "tools/controllers/versioncheck.h"
#include "tools/database/database.h"
#include "tools/nettestwindows.h"
#include "tools/paths.h"
#include "tools/registry.h"
#include "tools/tasks.h"

void registerControllers()
{
    Registry::put<CommandHistory>(CommandHistory::tag);
    Registry::put<IpDataController>(IpDataController::tag);
    Registry::put<NetworktestController>(NetworktestController::tag);
    Registry::put<Qstart>(Qstart::tag);
    Registry::put<TerminalController>(TerminalController::tag);
    Registry::put<TestDataControl>(TestDataControl::tag);
    Registry::put<ToolsController>(ToolsController::tag);
}

void startProgram(Context context)
{
    findPath();
    startDetached(dataBaseInit(context), "database check");
    initConfigData();
    registerControllers();
    startDetached(getVersion(context), "version check");
}

namespace {

QCoro::Task<void> closeQuietly()
{
    try {
        auto close = closeDatabase();
        co_await std::move(close);
    } catch (const std::exception& error) {
        qCWarning(lcDatabase, "database close failed (%s)", typeid(error).name());
    }
}

} // namespace

void stopProgram()
{
    // The close is queued behind everything issued before it. The main loop has ended by now, so the
    // answer is waited for here, in a loop that the task's end quits: a loop of processEvents() until
    // a flag is set never ends on Windows when the answer comes in the round's first delivery of
    // posted events, which does not count as work done, so the round then waits for more.
    QCoro::waitFor(closeQuietly());
    Registry::clear();
}
