// The engine's life: it works in "/", it ends when asked (also while it answers), and when it cannot
// start the search page is told why.
#include "enginefixture.h"
#include "searchengine/engineproblem.h"
#include "testutil.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace enginetest;

namespace {

Query nameQuery(const QString& text)
{
    Query query;
    query.search = text;
    query.max = 100000;
    query.requestFlags = searchPageRequestFlags();
    return query;
}

QProcess* quitEngine(QProcess& process)
{
    process.start(QStringLiteral(VARNEK_SEARCHD), { QStringLiteral("--quit") });
    EXPECT_TRUE(process.waitForFinished(30000));
    return &process;
}

class EngineLife : public ::testing::Test {
protected:
    QTemporaryDir root;
    Engine engine { root.path() };
};

TEST_F(EngineLife, QuitEndsTheEngineAlsoWhileItAnswers)
{
    for (int i = 0; i < 3000; ++i) {
        writeFile(root.path() + QStringLiteral("/d%1/file%2.txt").arg(i % 30).arg(i));
    }
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB));
    client->runQuery(nameQuery(QStringLiteral("file")));
    ASSERT_TRUE(engine.waitReady());
    const pid_t pid = enginePid(engine.socket());
    ASSERT_GT(pid, 0);
    // It does not hold the folder it was started from.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(), QStringLiteral("/"));

    // Searches keep it busy answering while the quit arrives.
    std::atomic<bool> stop = false;
    std::thread searches([&stop]() {
        auto other = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB));
        while (!stop) {
            other->runQuery(nameQuery(QStringLiteral("file")));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QProcess quit;
    quitEngine(quit);
    EXPECT_EQ(quit.exitCode(), 0) << quit.readAllStandardError().toStdString();
    // Gone: no process, no socket (a search still running may have started a new engine; that one
    // has another process id).
    EXPECT_TRUE(waitUntil([pid]() { return kill(pid, 0) != 0; }));
    stop = true;
    searches.join();
    engine.stop();
}

TEST_F(EngineLife, QuitWithNoEngineRunningSaysSo)
{
    QProcess quit;
    quitEngine(quit);
    EXPECT_EQ(quit.exitCode(), 1);
    EXPECT_TRUE(quit.readAllStandardError().contains("no engine is running"));
}

class EngineProblem : public ::testing::Test {
protected:
    QString privateFolder(const QString& name)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QTemporaryDir dir;
    const QString library = QStringLiteral(VARNEK_EVERYTHING_LIB);
};

TEST_F(EngineProblem, NamesTheFolderThatStopsTheEngine)
{
    const QString run = privateFolder(QStringLiteral("run"));
    EXPECT_EQ(engineProblemText(library, Os::Linux, { run, {}, {} }),
        QStringLiteral("搜索引擎没有应答，请稍后再试。"));

    const QString shared = privateFolder(QStringLiteral("shared"));
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteGroup);
    EXPECT_EQ(engineProblemText(library, Os::Linux, { shared, {}, {} }),
        QStringLiteral("搜索引擎无法启动：运行文件夹 %1 (XDG_RUNTIME_DIR) 不是当前用户私有的文件夹。")
            .arg(shared));

    // No runtime folder set, none under /run/user: the fallback decides.
    const QString fallback = privateFolder(QStringLiteral("fallback"));
    const QString noUserRun = dir.filePath(QStringLiteral("no-such-folder"));
    EXPECT_EQ(engineProblemText(library, Os::Linux, { {}, noUserRun, fallback }),
        QStringLiteral("搜索引擎没有应答，请稍后再试。"));
    if (getuid() == 0) {
        ASSERT_EQ(chown(fallback.toLocal8Bit().constData(), 65534, 65534), 0);
        EXPECT_EQ(engineProblemText(library, Os::Linux, { {}, noUserRun, fallback }),
            QStringLiteral("搜索引擎无法启动：没有设置运行文件夹 (XDG_RUNTIME_DIR)，而备用文件夹 %1 "
                           "属于其他用户或其他用户可写。请设置 XDG_RUNTIME_DIR 后重新启动 Varnek。")
                .arg(fallback));
    }
}

TEST_F(EngineProblem, NamesAMissingEngineAndTheWindowsEngine)
{
    const QString copy = dir.filePath(QStringLiteral("Everything64.dll"));
    ASSERT_TRUE(QFile::copy(library, copy));
    EXPECT_EQ(engineProblemText(copy, Os::Linux, { privateFolder(QStringLiteral("run")), {}, {} }),
        QStringLiteral("搜索引擎无法启动：找不到 %1。").arg(dir.filePath(QStringLiteral("varnek-searchd"))));
    EXPECT_EQ(engineProblemText(copy, Os::Windows),
        QStringLiteral("无法连接 Everything 搜索引擎，请确认 Everything 正在运行。"));
}

} // namespace
