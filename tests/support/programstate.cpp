#include "programstate.h"

#include "testutil.h"
#include "tools/context.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/searchbar.h"
#include "tools/database/database.h"
#include "tools/golib/golibloader.h"
#include "tools/paths.h"
#include "tools/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

std::vector<std::function<void()>>& extraResets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

void resetShared()
{
    flushDeletes();
    for (const auto& reset : extraResets()) {
        reset();
    }
    flushDeletes();
    setErrorReporter({});
    setInfoReporter({});
    setResultReporter({});
    resetBarLaunchers();
    GolibLoader::instance().reset();
    selectedCardIndex = 0;
}

class ProgramStateReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        resetShared();
        Registry::clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        findPath(m_dir->path());
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        resetShared();
        // Database work the test left behind ends before the controllers it may report to go.
        runTask(closeDatabase());
        Registry::clear();
        flushDeletes();
        QDir::setCurrent(m_previous);
        findPath(m_previous);
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previous;
};

} // namespace

void installProgramStateReset()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramStateReset);
}

void addProgramStateReset(std::function<void()> reset)
{
    extraResets().push_back(std::move(reset));
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void drainEvents()
{
    // A queued call is delivered after everything posted before it; window-system events are handled
    // in the round that follows. The call quits a loop of its own: on Windows a round of processEvents()
    // that delivers it first thing then waits for more, which may never come.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
}

VarnekTest::VarnekTest()
{
    setErrorReporter([this](QObject*, const QString& message) { errors << message; });
    setInfoReporter([this](QObject*, const QString& text) { notices << text; });
}

VarnekTest::~VarnekTest()
{
    setErrorReporter({});
    setInfoReporter({});
    setResultReporter({});
}

QString VarnekTest::workDir()
{
    return programPaths().workDir;
}

void VarnekTest::startDatabase()
{
    runTask(dataBaseInit(Context()));
}
