// The engine under load and abuse: clients that stall, trickle, leave mid-answer or come two hundred
// at once, queries too large to run, folders deeper than a path can name, and bursts of changes.
#include "enginefixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <set>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace enginetest;

namespace {

void touch(const std::string& path, const char* content = "")
{
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!write(fd, content, strlen(content));
        close(fd);
    }
}

Query queryFor(const QString& search, uint32_t max = 100)
{
    Query query;
    query.search = search;
    query.max = max;
    query.requestFlags = searchPageRequestFlags();
    return query;
}

std::string framedQuery(const std::string& search, uint32_t flags = searchd::flagFileName | searchd::flagPath)
{
    searchd::QueryRequest request;
    request.search = search;
    request.requestFlags = flags;
    searchd::Writer w;
    searchd::writeQuery(w, request);
    return w.framed();
}

struct Reply {
    uint32_t status = 0xFFFFFFFF;
    std::vector<std::string> paths; // folder + "/" + name
};

std::optional<Reply> readReply(int fd, std::chrono::seconds within = std::chrono::seconds(30))
{
    std::string message;
    if (!searchd::readMessage(fd, message, size_t(1) << 31, std::chrono::steady_clock::now() + within)) {
        return std::nullopt;
    }
    searchd::Reader r(message);
    Reply reply;
    reply.status = r.u32();
    if (reply.status != searchd::statusOk) {
        return reply;
    }
    r.u32();
    r.u32();
    const uint64_t count = uint64_t(r.u32()) + r.u32();
    r.u32();
    r.u32();
    for (uint64_t i = 0; i < count && r.ok(); ++i) {
        r.u8();
        std::string name(r.text());
        std::string folder(r.text());
        r.i64();
        r.u64();
        r.u64();
        r.u64();
        r.u32();
        r.text();
        r.text();
        r.text();
        reply.paths.push_back(folder + "/" + name);
    }
    if (!r.ok()) {
        return std::nullopt;
    }
    return reply;
}

// Every path the engine knows, asked over a socket of its own (no time limit of the library's).
std::set<std::string> indexedPaths(const std::string& socket)
{
    int fd = connectSocket(socket);
    const std::string request = framedQuery("");
    searchd::writeFully(fd, request.data(), request.size());
    auto reply = readReply(fd);
    close(fd);
    return reply ? std::set<std::string>(reply->paths.begin(), reply->paths.end()) : std::set<std::string> {};
}

// Removes a tree folder by folder, each opened from the one above it, so that depth does not matter.
void removeTreeAt(int parent, const char* name)
{
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        std::vector<std::string> entries;
        if (DIR* dir = fdopendir(dup(fd))) {
            while (dirent* entry = readdir(dir)) {
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
                    entries.emplace_back(entry->d_name);
                }
            }
            closedir(dir);
        }
        for (const std::string& entry : entries) {
            if (unlinkat(fd, entry.c_str(), 0) != 0) {
                removeTreeAt(fd, entry.c_str());
            }
        }
        close(fd);
    }
    unlinkat(parent, name, AT_REMOVEDIR);
}

void removeTree(const std::string& path)
{
    removeTreeAt(AT_FDCWD, path.c_str());
}

std::set<std::string> findPaths(const std::string& root)
{
    std::set<std::string> out;
    FILE* pipe = popen(("find '" + root + "'").c_str(), "r");
    char line[8192];
    while (pipe && fgets(line, sizeof line, pipe)) {
        std::string path(line);
        if (!path.empty() && path.back() == '\n') {
            path.pop_back();
        }
        out.insert(path);
    }
    if (pipe) {
        pclose(pipe);
    }
    return out;
}

class EngineServe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names long enough that an answer listing them all fills the socket many times over.
        QDir().mkpath(root.path() + "/many");
        for (int i = 0; i < 3000; ++i) {
            touch(
                (root.path() + "/many/" + QString(200, QLatin1Char('n')) + QString::number(i)).toStdString());
        }
        touch((root.path() + "/target-one.txt").toStdString());
        client = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB));
        client->runQuery(queryFor(QStringLiteral("target")));
        ASSERT_TRUE(engine.waitReady());
    }
    void expectTargetFound()
    {
        Results results = client->runQuery(queryFor(QStringLiteral("target")));
        EXPECT_EQ(client->lastError(), 0u);
        ASSERT_EQ(results.items.size(), 1);
        EXPECT_EQ(results.items[0].filename, QStringLiteral("target-one.txt"));
    }

    QTemporaryDir root;
    Engine engine { root.path() };
    std::unique_ptr<Everything> client;
};

} // namespace

TEST_F(EngineServe, StalledTricklingAndNonReadingClientsHoldNoOneUp)
{
    // One says nothing, one sends a byte at a time, one asks for every name and reads nothing.
    int stalled = connectSocket(engine.socket());
    ASSERT_GE(stalled, 0);
    std::atomic<bool> done { false };
    std::thread trickle([&] {
        int fd = connectSocket(engine.socket());
        const std::string request = framedQuery("target");
        for (size_t i = 0; !done && i < request.size(); ++i) {
            if (send(fd, request.data() + i, 1, MSG_NOSIGNAL) != 1) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        close(fd);
    });
    int greedy = connectSocket(engine.socket());
    const std::string all = framedQuery("n", 0xFFFF);
    ASSERT_TRUE(searchd::writeFully(greedy, all.data(), all.size()));

    // The library gives up after two seconds: an engine that waited on any of them would fail these.
    for (int i = 0; i < 10; ++i) {
        expectTargetFound();
    }
    // Each read has its deadline: the silent client is let go.
    searchd::setSocketTimeouts(stalled, 10000);
    char byte = 0;
    EXPECT_EQ(recv(stalled, &byte, 1, 0), 0);
    done = true;
    trickle.join();
    close(stalled);
    close(greedy);
    expectTargetFound();
}

TEST_F(EngineServe, TwoHundredClientsAtOnceAreAllAnswered)
{
    std::vector<int> fds;
    const std::string request = framedQuery("target");
    for (int i = 0; i < 200; ++i) {
        int fd = connectSocket(engine.socket());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(searchd::writeFully(fd, request.data(), request.size()));
        fds.push_back(fd);
    }
    int answered = 0;
    for (int fd : fds) {
        auto reply = readReply(fd);
        answered += reply && reply->status == searchd::statusOk && reply->paths.size() == 1
            && reply->paths[0] == (root.path() + "/target-one.txt").toStdString();
        close(fd);
    }
    EXPECT_EQ(answered, 200);
}

TEST_F(EngineServe, HugeQueriesAreRefusedAsBadParameters)
{
    // 32,767 characters of repeated terms, and as many as a request may carry.
    for (int length : { 32767, 200000 }) {
        QString huge;
        while (huge.size() < length) {
            huge += QStringLiteral("ab ");
        }
        huge.truncate(length);
        Results results = client->runQuery(queryFor(huge));
        EXPECT_TRUE(results.items.isEmpty());
        EXPECT_EQ(client->lastError(), 9u) << length;
    }
    expectTargetFound();
}

TEST_F(EngineServe, ClientKilledMidAnswerLeavesTheEngineAnswering)
{
    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        if (child == 0) {
            int fd = connectSocket(engine.socket());
            const std::string all = framedQuery("n", 0xFFFF);
            searchd::writeFully(fd, all.data(), all.size());
            char some[100];
            searchd::readFully(fd, some, sizeof some);
            (void)!write(ready[1], "r", 1);
            pause();
            _exit(0);
        }
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(ready[0]);
        close(ready[1]);
        expectTargetFound();
    }
}

TEST_F(EngineServe, FoldersDeeperThanAPathCanNameAreIndexedAndFollowed)
{
    // 300 levels of 20-character names: the deepest path is far past what one system call takes.
    const std::string top = root.path().toStdString();
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    std::string expected = top;
    for (int level = 0; level < 300; ++level) {
        const std::string name = "level-" + std::to_string(1000 + level) + "-xxxxxxxxx";
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        int below = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = below;
        expected += "/" + name;
    }
    ASSERT_GT(expected.size(), 4096u);
    int leaf = openat(fd, "deepest-leaf.txt", O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(write(leaf, "1234567", 7), 7);
    close(leaf);
    auto find = [&](const QString& search) {
        Results results;
        for (int i = 0; i < 500; ++i) {
            results = client->runQuery(queryFor(search));
            if (!results.items.isEmpty()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return results;
    };
    Results results = find(QStringLiteral("deepest-leaf"));
    ASSERT_EQ(results.items.size(), 1);
    EXPECT_EQ(results.items[0].path->toStdString(), expected);
    EXPECT_EQ(results.items[0].size, 7);
    // Changes down there are seen too.
    int later = openat(fd, "later-leaf.txt", O_CREAT | O_WRONLY, 0644);
    close(later);
    close(fd);
    EXPECT_EQ(find(QStringLiteral("later-leaf")).items.size(), 1);

    // None of it was reached through the engine's own working folder, which is the file system's top.
    char cwd[64] = {};
    ASSERT_GT(readlink(("/proc/" + std::to_string(enginePid(engine.socket())) + "/cwd").c_str(), cwd,
                  sizeof cwd - 1),
        0);
    EXPECT_STREQ(cwd, "/");
    // Too deep for the temporary folder's own clean-up, which goes by paths.
    removeTree(top + "/level-1000-xxxxxxxxx");
}

TEST_F(EngineServe, AfterBurstsOfCreationsAndDeletionsTheIndexIsWhatFindSees)
{
    const std::string top = root.path().toStdString() + "/burst";
    mkdir(top.c_str(), 0755);
    for (int folder = 0; folder < 10; ++folder) {
        const std::string dir = top + "/f" + std::to_string(folder);
        mkdir(dir.c_str(), 0755);
        for (int i = 0; i < 10000; ++i) {
            touch(dir + "/burst-" + std::to_string(i));
        }
    }
    auto settles = [&] {
        std::set<std::string> expected = findPaths(root.path().toStdString());
        for (int i = 0; i < 600; ++i) {
            if (engine.waitReady() && indexedPaths(engine.socket()) == expected) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return indexedPaths(engine.socket()) == expected;
    };
    EXPECT_TRUE(settles());
    // Every other name goes, one folder goes whole, and some come back under a new name.
    for (int folder = 0; folder < 10; ++folder) {
        const std::string dir = top + "/f" + std::to_string(folder);
        for (int i = folder % 2; i < 10000; i += 2) {
            unlink((dir + "/burst-" + std::to_string(i)).c_str());
        }
    }
    QDir(QString::fromStdString(top + "/f3")).removeRecursively();
    for (int i = 0; i < 1000; ++i) {
        touch(top + "/f4/again-" + std::to_string(i));
    }
    EXPECT_TRUE(settles());
    expectTargetFound();
}
