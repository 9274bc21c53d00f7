#include "enginefixture.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

using namespace enginetest;

namespace {

Query anyQuery()
{
    Query query;
    query.search = QStringLiteral("a");
    query.max = 100;
    query.requestFlags = searchPageRequestFlags();
    return query;
}

// A listening socket at path, made by this process.
int listenAt(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void expectUnreachable(Everything& client)
{
    Results results = client.runQuery(anyQuery());
    EXPECT_TRUE(results.items.isEmpty());
    EXPECT_EQ(results.numResults, 0u);
    EXPECT_EQ(client.lastError(), 2u); // errorIpc
    EXPECT_FALSE(client.query());
}

class EngineFault : public ::testing::Test {
protected:
    QTemporaryDir root;
    Engine engine { root.path() };
};

} // namespace

TEST_F(EngineFault, NoEngineToStartGivesTheIpcError)
{
    // A library with no engine program beside it.
    QTemporaryDir lonely;
    const QString copy = lonely.filePath(QStringLiteral("Everything64.dll"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEK_EVERYTHING_LIB), copy));
    auto client = Everything::fromLibraryPath(copy);
    expectUnreachable(*client);
}

TEST_F(EngineFault, EngineDyingMidAnswerGivesTheIpcError)
{
    int listener = listenAt(engine.socket());
    ASSERT_GE(listener, 0);
    std::thread server([listener] {
        for (int i = 0; i < 2; ++i) {
            int fd = accept(listener, nullptr, nullptr);
            std::string request;
            searchd::readMessage(fd, request, 1 << 20);
            // A reply that promises more than it brings, then the end.
            uint32_t size = 1000;
            searchd::writeFully(fd, &size, sizeof size);
            searchd::writeFully(fd, "\0\0\0\0\x7f", 5);
            close(fd);
        }
    });
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB));
    expectUnreachable(*client);
    server.join();
    close(listener);
    unlink(engine.socket().c_str());
}

TEST_F(EngineFault, EngineThatNeverAnswersIsGivenUpOnWithTheIpcError)
{
    // An engine that takes the request and says nothing: the program's UI thread waits for the
    // library, which lets go after its two seconds.
    int listener = listenAt(engine.socket());
    ASSERT_GE(listener, 0);
    std::thread server([listener] {
        int fd = accept(listener, nullptr, nullptr);
        char byte = 0;
        while (recv(fd, &byte, 1, 0) > 0) { }
        close(fd);
    });
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB));
    const auto started = std::chrono::steady_clock::now();
    Results results = client->runQuery(anyQuery());
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(results.items.isEmpty());
    EXPECT_EQ(client->lastError(), 2u);
    EXPECT_LT(waited, std::chrono::seconds(4));
    server.join();
    close(listener);
    unlink(engine.socket().c_str());
}

TEST_F(EngineFault, KilledEngineIsStartedAgainByTheNextSearch)
{
    writeFile(root.path() + "/abc.txt");
    Query query = anyQuery();
    query.search = QStringLiteral("abc");
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB));
    client->runQuery(query);
    ASSERT_TRUE(engine.waitReady());
    const pid_t pid = enginePid(engine.socket());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Dead once its socket refuses connections.
    for (int probe = connectSocket(engine.socket()); probe >= 0; probe = connectSocket(engine.socket())) {
        close(probe);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The dead engine's socket is left behind; the next search starts a new engine over it.
    client->runQuery(query);
    EXPECT_EQ(client->lastError(), 0u);
    ASSERT_TRUE(engine.waitReady());
    Results results = client->runQuery(query);
    ASSERT_EQ(results.items.size(), 1);
    EXPECT_EQ(results.items[0].filename, QStringLiteral("abc.txt"));
}

TEST_F(EngineFault, TerminatedEngineTakesItsSocketAlong)
{
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB));
    client->runQuery(anyQuery());
    ASSERT_TRUE(engine.waitReady());
    const pid_t pid = enginePid(engine.socket());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(QString::fromStdString(engine.socket())); }));
}

TEST_F(EngineFault, SocketOfAnotherUserIsRefused)
{
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    int listener = listenAt(engine.socket());
    ASSERT_GE(listener, 0);
    ASSERT_EQ(chown(engine.socket().c_str(), 65534, 65534), 0);
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB));
    expectUnreachable(*client);
    // No engine was started in its place.
    struct stat st { };
    ASSERT_EQ(lstat(engine.socket().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    close(listener);
    unlink(engine.socket().c_str());
}

TEST_F(EngineFault, EngineRunningAsAnotherUserIsRefused)
{
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    // The socket file is this user's, but the process behind it is not.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::string path = engine.socket();
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0
            || listen(fd, 4) != 0) {
            _exit(2);
        }
        (void)!write(ready[1], "r", 1);
        for (;;) {
            int peer = accept(fd, nullptr, nullptr);
            std::string request;
            searchd::readMessage(peer, request, 1 << 20);
            searchd::Writer w;
            for (int i = 0; i < 7; ++i) {
                w.u32(0);
            }
            std::string reply = w.framed();
            searchd::writeFully(peer, reply.data(), reply.size());
            close(peer);
        }
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB));
    expectUnreachable(*client);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    unlink(engine.socket().c_str());
}
