// varnek-searchd: keeps the index of the user's file names and answers the client library's queries
// over a socket that only this user can reach.
//
// Roots: the home folder ($HOME, or the password database's entry), and one more folder when the
// file "varnek-searchd.conf" beside the program holds a line "root=/some/folder". VARNEK_SEARCHD_HOME
// replaces the home folder (tests point the engine at a folder of their own).
//
// "varnek-searchd --quit" asks the engine that runs for this user to end, and waits until it has.
// The engine works in "/", so that it never holds the folder it was started from (a working
// directory on a disk that is to be unmounted, say).

#include "index.h"
#include "matcher.h"
#include "protocol.h"
#include "runtime.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace searchd;

namespace {

// Set by SIGTERM and SIGINT: the engine leaves at the next turn of its loop and takes its socket along.
volatile sig_atomic_t g_stopRequested = 0;

void requestStop(int)
{
    g_stopRequested = 1;
}

constexpr uint64_t filetimeEpochOffset = 116444736000000000ull; // 1601-01-01 to 1970-01-01, in 100 ns

uint64_t filetimeOf(int64_t seconds, uint32_t nanoseconds)
{
    return uint64_t(seconds * 10000000 + nanoseconds / 100) + filetimeEpochOffset;
}

std::string homeFolder()
{
    if (const char* home = std::getenv("VARNEK_SEARCHD_HOME"); home && *home) {
        return home;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (struct passwd* pw = getpwuid(getuid())) {
        return pw->pw_dir;
    }
    return {};
}

std::string programFolder()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return {};
    }
    std::string path(buffer, size_t(n));
    return path.substr(0, path.rfind('/'));
}

std::vector<std::string> roots()
{
    std::vector<std::string> out;
    if (std::string home = homeFolder(); !home.empty()) {
        out.push_back(home);
    }
    std::ifstream settings(programFolder() + "/varnek-searchd.conf");
    for (std::string line; std::getline(settings, line);) {
        if (line.rfind("root=", 0) == 0 && line.size() > 5 && line[5] == '/') {
            out.push_back(line.substr(5));
            break;
        }
    }
    return out;
}

// Windows attribute bits, as the client expects them.
uint32_t attributesOf(const struct statx& st, std::string_view name)
{
    uint32_t bits = 0;
    if (!(st.stx_mode & S_IWUSR)) {
        bits |= 0x1; // read-only
    }
    if (!name.empty() && name[0] == '.') {
        bits |= 0x2; // hidden
    }
    if (S_ISDIR(st.stx_mode)) {
        bits |= 0x10;
    } else if (S_ISLNK(st.stx_mode)) {
        bits |= 0x400; // reparse point
    }
    return bits ? bits : 0x80; // normal
}

// What a query may cost: more terms than a person types, or more work than a few seconds of names
// tried, is refused as a bad parameter rather than keeping the engine busy.
constexpr size_t maxTerms = 64;
constexpr uint64_t maxWork = uint64_t(64) << 20;

// How long a client may take to send its request, and to take its answer.
constexpr auto readDeadline = std::chrono::seconds(2);
constexpr auto writeDeadline = std::chrono::seconds(5);
constexpr size_t maxConnections = 512;
constexpr int workerCount = 4;
// Answers larger than this give their memory back once sent.
constexpr size_t largeAnswer = size_t(1) << 20;

// Fills w with the answer; false when the query was abandoned (its client left).
bool writeResults(Writer& w, const Index& index, const QueryRequest& request, const Matcher& matcher,
    const std::atomic<bool>& cancelled)
{
    Index::Totals totals;
    bool descending = request.sort == sortNameDescending;
    std::vector<uint32_t> ids;
    size_t terms = 0;
    for (const Matcher::Group& group : matcher.groups()) {
        terms += group.size();
    }
    Index::Outcome outcome = terms > maxTerms ? Index::Outcome::tooCostly
                                              : index.query(matcher, request.max, request.offset, descending,
                                                  ids, totals, Index::Limits { maxWork, &cancelled });
    if (outcome == Index::Outcome::cancelled) {
        return false;
    }
    if (outcome == Index::Outcome::tooCostly) {
        w.u32(statusInvalidParameter);
        return true;
    }
    uint32_t files = 0;
    for (uint32_t id : ids) {
        files += index.kind(id) == Kind::file;
    }
    w.u32(statusOk);
    w.u32(request.requestFlags & supportedFlags);
    w.u32(descending ? sortNameDescending : sortNameAscending);
    w.u32(files);
    w.u32(uint32_t(ids.size()) - files);
    w.u32(totals.files);
    w.u32(totals.folders);
    bool highlight
        = request.requestFlags & (flagHighlightedFileName | flagHighlightedPath | flagHighlightedFullPath);
    for (uint32_t id : ids) {
        if (cancelled.load(std::memory_order_relaxed)) {
            return false;
        }
        std::string name(index.name(id));
        std::string folder = index.folderPath(id);
        std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        struct statx st { };
        uint64_t created = 0, modified = 0, accessed = 0;
        int64_t size = 0;
        uint32_t attributes = 0;
        if (index.statEntry(id, st)) {
            modified = filetimeOf(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
            accessed = filetimeOf(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
            if (st.stx_mask & STATX_BTIME) {
                created = filetimeOf(st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
            } else {
                // No birth time on this file system: the older of the change and modification times.
                uint64_t changed = filetimeOf(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec);
                created = std::min(changed, modified);
            }
            size = S_ISDIR(st.stx_mode) ? 0 : int64_t(st.stx_size);
            attributes = attributesOf(st, name);
        }
        w.u8(uint8_t(index.kind(id)));
        w.text(name);
        w.text(folder);
        w.i64(size);
        w.u64(created);
        w.u64(modified);
        w.u64(accessed);
        w.u32(attributes);
        if (highlight) {
            w.text(matcher.highlight(name));
            w.text(matcher.options().matchPath ? matcher.highlight(folder) : folder);
            w.text(matcher.options().matchPath ? matcher.highlight(full)
                                               : folder + "/" + matcher.highlight(name));
        } else {
            w.text({});
            w.text({});
            w.text({});
        }
    }
    return true;
}

// Guards the index between the thread that keeps it fresh and the ones that answer from it. A writer
// that waits holds back new readers, so that a stream of queries cannot keep the index from changing.
class IndexLock {
public:
    void lockShared()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_writing && m_writersWaiting == 0; });
        ++m_readers;
    }
    void unlockShared()
    {
        std::lock_guard lock(m_mutex);
        if (--m_readers == 0) {
            m_changed.notify_all();
        }
    }
    void lock()
    {
        std::unique_lock lock(m_mutex);
        ++m_writersWaiting;
        m_changed.wait(lock, [this] { return !m_writing && m_readers == 0; });
        --m_writersWaiting;
        m_writing = true;
    }
    void unlock()
    {
        std::lock_guard lock(m_mutex);
        m_writing = false;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_readers = 0;
    int m_writersWaiting = 0;
    bool m_writing = false;
};

// One request being answered: made by the connection's thread, worked on by a worker.
struct Job {
    Op op = Op::status;
    QueryRequest request;
    std::atomic<bool> cancelled { false };
    std::string reply; // framed; empty when there is none to send
    uint64_t connection = 0;
};

// The engine's threads: one keeps the index fresh (folder reads and inotify), a few workers answer
// from it, and the one that runs run() does every socket's reading and writing without ever blocking
// on a client or on the index, each client with its deadlines.
class Server {
public:
    Server(int listener, std::string path, ino_t inode, Index& index)
        : m_listener(listener)
        , m_path(std::move(path))
        , m_inode(inode)
        , m_index(index)
    {
        m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_stopIndexer = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        fcntl(m_listener, F_SETFL, fcntl(m_listener, F_GETFL) | O_NONBLOCK);
    }
    ~Server()
    {
        close(m_wake);
        close(m_stopIndexer);
    }

    int run()
    {
        // Stop signals reach this thread only, which is the one that looks for them.
        sigset_t stopSignals, before;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGTERM);
        sigaddset(&stopSignals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &stopSignals, &before);
        std::thread indexer([this] { keepIndexFresh(); });
        std::vector<std::thread> workers;
        for (int i = 0; i < workerCount; ++i) {
            workers.emplace_back([this] { work(); });
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        int code = serve();
        {
            std::lock_guard lock(m_jobsMutex);
            m_stopping = true;
            for (auto& [id, connection] : m_connections) {
                if (connection.job) {
                    connection.job->cancelled = true;
                }
            }
        }
        m_jobsReady.notify_all();
        uint64_t one = 1;
        (void)!write(m_stopIndexer, &one, sizeof one);
        indexer.join();
        for (std::thread& worker : workers) {
            worker.join();
        }
        for (auto& [id, connection] : m_connections) {
            close(connection.fd);
        }
        return code;
    }

private:
    using Clock = std::chrono::steady_clock;
    enum class Phase { reading, answering, writing };
    struct Connection {
        int fd = -1;
        Phase phase = Phase::reading;
        Clock::time_point deadline;
        std::string in;
        std::string out;
        size_t written = 0;
        std::shared_ptr<Job> job;
    };

    bool socketStillOurs() const
    {
        struct stat st { };
        return lstat(m_path.c_str(), &st) == 0 && st.st_ino == m_inode;
    }

    void keepIndexFresh()
    {
        for (;;) {
            bool busy = m_index.scanning();
            pollfd fds[2] = { { m_stopIndexer, POLLIN, 0 }, { m_index.inotifyFd(), POLLIN, 0 } };
            int n = poll(fds, m_index.inotifyFd() >= 0 ? 2 : 1, busy ? 0 : 1000);
            if (n < 0 && errno != EINTR) {
                return;
            }
            if (n > 0 && (fds[0].revents & POLLIN)) {
                return;
            }
            if (n > 0 && (fds[1].revents & POLLIN)) {
                m_lock.lock();
                m_index.handleEvents();
                m_lock.unlock();
            }
            if (m_index.scanning()) {
                m_lock.lock();
                m_index.scanSome(std::chrono::milliseconds(20));
                m_lock.unlock();
            }
        }
    }

    void work()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_jobsMutex);
                m_jobsReady.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_stopping) {
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            if (!job->cancelled) {
                answer(*job);
            }
            {
                std::lock_guard lock(m_jobsMutex);
                m_done.push_back(std::move(job));
            }
            uint64_t one = 1;
            (void)!write(m_wake, &one, sizeof one);
        }
    }

    // Reads the index for one job; a query first has the names added since the last one put in order.
    void answer(Job& job)
    {
        m_lock.lockShared();
        while (job.op == Op::query && m_index.needsPrepare()) {
            m_lock.unlockShared();
            m_lock.lock();
            m_index.prepare();
            m_lock.unlock();
            m_lock.lockShared();
        }
        Writer w;
        bool send = true;
        if (job.op == Op::status) {
            w.u32(protocolMagic);
            w.u32(m_index.firstScanDone() && !m_index.scanning() ? 1 : 0);
            w.u64(m_index.liveCount());
            w.u64(m_index.overheadBytes());
            w.u64(m_index.nameBytes());
        } else {
            const QueryRequest& request = job.request;
            MatchOptions options { (request.bits & matchCaseBit) != 0,
                (request.bits & matchWholeWordBit) != 0, (request.bits & matchPathBit) != 0,
                (request.bits & regexBit) != 0 };
            try {
                Matcher matcher(request.search, options);
                send = writeResults(w, m_index, request, matcher, job.cancelled);
            } catch (const BadPattern&) {
                w.bytes().clear();
                w.u32(statusInvalidParameter);
            }
        }
        m_lock.unlockShared();
        if (send) {
            job.reply = w.framed();
        }
    }

    int serve()
    {
        auto lastCheck = Clock::now();
        while (!g_stopRequested) {
            std::vector<pollfd> fds;
            std::vector<uint64_t> ids;
            fds.push_back({ m_wake, POLLIN, 0 });
            fds.push_back({ m_connections.size() < maxConnections ? m_listener : -1, POLLIN, 0 });
            auto soonest = Clock::now() + std::chrono::seconds(1);
            for (auto& [id, connection] : m_connections) {
                short events = connection.phase == Phase::reading ? POLLIN
                    : connection.phase == Phase::writing          ? POLLOUT
                                                                  : POLLRDHUP;
                fds.push_back({ connection.fd, events, 0 });
                ids.push_back(id);
                if (connection.phase != Phase::answering) {
                    soonest = std::min(soonest, connection.deadline);
                }
            }
            int timeout = int(std::max<int64_t>(0,
                std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count() + 1));
            int n = poll(fds.data(), fds.size(), timeout);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return 1;
            }
            if (fds[0].revents & POLLIN) {
                uint64_t count = 0;
                (void)!read(m_wake, &count, sizeof count);
                takeAnswers();
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                if (fds[i].revents && !step(ids[i - 2], fds[i].revents)) {
                    return 0;
                }
            }
            if (fds[1].revents & POLLIN) {
                acceptAll();
            }
            // Whoever is past a deadline is let go.
            const auto now = Clock::now();
            for (auto it = m_connections.begin(); it != m_connections.end();) {
                if (it->second.phase != Phase::answering && now >= it->second.deadline) {
                    close(it->second.fd);
                    it = m_connections.erase(it);
                } else {
                    ++it;
                }
            }
            if (now - lastCheck >= std::chrono::seconds(1)) {
                lastCheck = now;
                if (!socketStillOurs()) {
                    // Another engine took the socket's place, or the runtime folder was cleared: step down.
                    return 0;
                }
            }
        }
        return 0;
    }

    void acceptAll()
    {
        while (m_connections.size() < maxConnections) {
            int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                return;
            }
            if (!peerIsUser(fd)) {
                close(fd);
                continue;
            }
            Connection connection;
            connection.fd = fd;
            connection.deadline = Clock::now() + readDeadline;
            m_connections.emplace(++m_lastId, std::move(connection));
        }
    }

    void drop(uint64_t id)
    {
        auto it = m_connections.find(id);
        if (it == m_connections.end()) {
            return;
        }
        if (it->second.job) {
            // Its query is abandoned at its next look at the flag.
            it->second.job->cancelled = true;
        }
        close(it->second.fd);
        m_connections.erase(it);
    }

    // Moves one connection on by what poll said; false when it asked the engine to stop.
    bool step(uint64_t id, short revents)
    {
        auto it = m_connections.find(id);
        if (it == m_connections.end()) {
            return true;
        }
        Connection& connection = it->second;
        if (connection.phase == Phase::answering) {
            if (revents & (POLLRDHUP | POLLHUP | POLLERR)) {
                drop(id);
            }
            return true;
        }
        if (connection.phase == Phase::writing) {
            while (connection.written < connection.out.size()) {
                ssize_t sent = send(connection.fd, connection.out.data() + connection.written,
                    connection.out.size() - connection.written, MSG_NOSIGNAL);
                if (sent < 0 && errno == EINTR) {
                    continue;
                }
                if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    return true;
                }
                if (sent <= 0) {
                    break;
                }
                connection.written += size_t(sent);
            }
            const bool large = connection.out.size() >= largeAnswer;
            drop(id);
            if (large) {
                malloc_trim(0);
            }
            return true;
        }
        char buffer[4096];
        for (;;) {
            ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return true;
            }
            if (got <= 0) {
                drop(id);
                return true;
            }
            connection.in.append(buffer, size_t(got));
            uint32_t size = 0;
            if (connection.in.size() < sizeof size) {
                continue;
            }
            std::memcpy(&size, connection.in.data(), sizeof size);
            if (size > maxRequestBytes || connection.in.size() > sizeof size + size) {
                drop(id);
                return true;
            }
            if (connection.in.size() == sizeof size + size) {
                return started(id, connection);
            }
        }
    }

    // A whole request has come: answered by a worker, or at once for a quit.
    bool started(uint64_t id, Connection& connection)
    {
        Reader r(std::string_view(connection.in).substr(sizeof(uint32_t)));
        auto job = std::make_shared<Job>();
        job->connection = id;
        const bool known = r.u32() == protocolMagic;
        job->op = Op(r.u32());
        if (!known || !r.ok()) {
            drop(id);
            return true;
        }
        if (job->op == Op::quit) {
            return false;
        }
        if (job->op != Op::status && (job->op != Op::query || !readQuery(r, job->request))) {
            drop(id);
            return true;
        }
        connection.in = {};
        connection.phase = Phase::answering;
        connection.job = job;
        {
            std::lock_guard lock(m_jobsMutex);
            m_jobs.push_back(std::move(job));
        }
        m_jobsReady.notify_one();
        return true;
    }

    void takeAnswers()
    {
        std::deque<std::shared_ptr<Job>> done;
        {
            std::lock_guard lock(m_jobsMutex);
            done.swap(m_done);
        }
        for (const std::shared_ptr<Job>& job : done) {
            auto it = m_connections.find(job->connection);
            if (it == m_connections.end() || it->second.job != job) {
                continue;
            }
            Connection& connection = it->second;
            connection.job.reset();
            if (job->reply.empty()) {
                drop(job->connection);
                continue;
            }
            connection.out = std::move(job->reply);
            connection.phase = Phase::writing;
            connection.deadline = Clock::now() + writeDeadline;
            // Most answers go out at once.
            step(job->connection, POLLOUT);
        }
    }

    int m_listener;
    std::string m_path;
    ino_t m_inode;
    Index& m_index;
    IndexLock m_lock;
    int m_wake = -1;
    int m_stopIndexer = -1;
    std::unordered_map<uint64_t, Connection> m_connections;
    uint64_t m_lastId = 0;

    std::mutex m_jobsMutex;
    std::condition_variable m_jobsReady;
    std::deque<std::shared_ptr<Job>> m_jobs;
    std::deque<std::shared_ptr<Job>> m_done;
    bool m_stopping = false;
};

// Binds the socket; -1 when another engine already answers there or the place is not safe.
int listenOn(const std::string& path, ino_t& inode)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    struct stat st { };
    if (lstat(path.c_str(), &st) == 0) {
        if (!socketOwnedByUser(path)) {
            std::fprintf(stderr, "varnek-searchd: %s belongs to someone else; not starting\n", path.c_str());
            return -1;
        }
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool alive = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (alive) {
            return -1; // an engine is running already
        }
        unlink(path.c_str());
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    mode_t old = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(old);
    if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0
        || lstat(path.c_str(), &st) != 0) {
        close(fd);
        return -1;
    }
    inode = st.st_ino;
    return fd;
}

// Asks the running engine to end and waits until its socket is gone; the engine answers requests one
// after another, so a quit sent while it answers a search is read right after that answer.
int quitEngine()
{
    const std::string path = socketPath();
    int fd = path.empty() || !socketOwnedByUser(path) ? -1 : connectSocket(path);
    if (fd < 0) {
        std::fprintf(stderr, "varnek-searchd: no engine is running\n");
        return 1;
    }
    if (!peerIsUser(fd)) {
        close(fd);
        std::fprintf(stderr, "varnek-searchd: the socket %s is not answered by this user\n", path.c_str());
        return 1;
    }
    // The engine asked is the one to wait for: a search of a running program may start a new one as
    // soon as this one has gone, at the same socket.
    struct ucred engine { };
    socklen_t credSize = sizeof engine;
    const bool knownPid = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &engine, &credSize) == 0 && engine.pid > 0;
    setSocketTimeouts(fd, 30000);
    const std::string request = bareRequest(Op::quit);
    const bool sent = writeFully(fd, request.data(), request.size());
    // The engine closes the connection once it has read the request.
    char byte = 0;
    while (sent && recv(fd, &byte, 1, 0) > 0) { }
    close(fd);
    for (int i = 0; sent && i < 300; ++i) {
        if (knownPid) {
            if (kill(engine.pid, 0) != 0 && errno == ESRCH) {
                return 0;
            }
        } else {
            int probe = connectSocket(path);
            if (probe < 0) {
                return 0;
            }
            close(probe);
        }
        usleep(100 * 1000);
    }
    std::fprintf(stderr, "varnek-searchd: the engine did not end\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--quit") == 0) {
        return quitEngine();
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--quit]\n", argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop { };
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    // Large blocks go back to the system as soon as they are freed, so that an answer or a rebuild
    // leaves no high-water mark behind.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Clients and the folders held open while reading deep trees all take descriptors.
    struct rlimit files { };
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 4096) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::string path = socketPath();
    if (path.empty()) {
        std::fprintf(stderr, "varnek-searchd: no private runtime folder to put the socket in\n");
        return 1;
    }
    ino_t inode = 0;
    int listener = listenOn(path, inode);
    if (listener < 0) {
        return 1;
    }
    // A relative root is made absolute before the engine leaves the folder it was started in.
    std::vector<std::string> folders = roots();
    char here[4096];
    for (std::string& folder : folders) {
        if (!folder.empty() && folder[0] != '/' && getcwd(here, sizeof here)) {
            folder = std::string(here) + "/" + folder;
        }
    }
    if (chdir("/") != 0) {
        std::fprintf(stderr, "varnek-searchd: cannot change to /: %s\n", std::strerror(errno));
    }
    Index index(folders);
    Server server(listener, path, inode, index);
    int code = server.run();
    struct stat st { };
    if (lstat(path.c_str(), &st) == 0 && st.st_ino == inode) {
        unlink(path.c_str());
    }
    close(listener);
    return code;
}
