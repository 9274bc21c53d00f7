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

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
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

void writeResults(Writer& w, Index& index, const QueryRequest& request, const Matcher& matcher)
{
    Index::Totals totals;
    bool descending = request.sort == sortNameDescending;
    std::vector<uint32_t> ids = index.query(matcher, request.max, request.offset, descending, totals);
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
        std::string name(index.name(id));
        std::string folder = index.folderPath(id);
        std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        struct statx st { };
        uint64_t created = 0, modified = 0, accessed = 0;
        int64_t size = 0;
        uint32_t attributes = 0;
        if (statx(AT_FDCWD, full.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) == 0) {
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
}

class Server {
public:
    Server(int listener, std::string path, ino_t inode, Index& index)
        : m_listener(listener)
        , m_path(std::move(path))
        , m_inode(inode)
        , m_index(index)
    {
    }

    int run()
    {
        while (!g_stopRequested) {
            bool busy = m_index.scanning();
            pollfd fds[2] = { { m_listener, POLLIN, 0 }, { m_index.inotifyFd(), POLLIN, 0 } };
            int n = poll(fds, m_index.inotifyFd() >= 0 ? 2 : 1, busy ? 0 : 1000);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return 1;
            }
            if (n > 0 && (fds[1].revents & POLLIN)) {
                m_index.handleEvents();
            }
            if (n > 0 && (fds[0].revents & POLLIN)) {
                if (!serveOne()) {
                    return 0;
                }
            }
            if (m_index.scanning()) {
                m_index.scanSome(std::chrono::milliseconds(20));
            }
            if (n == 0 && !busy && !socketStillOurs()) {
                // Another engine took the socket's place, or the runtime folder was cleared: step down.
                return 0;
            }
        }
        return 0;
    }

private:
    bool socketStillOurs() const
    {
        struct stat st { };
        return lstat(m_path.c_str(), &st) == 0 && st.st_ino == m_inode;
    }

    // Answers one connection; false when it asked the engine to stop.
    bool serveOne()
    {
        int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return true;
        }
        bool keepRunning = true;
        if (peerIsUser(fd)) {
            setSocketTimeouts(fd, 5000);
            keepRunning = answer(fd);
        }
        close(fd);
        return keepRunning;
    }

    bool answer(int fd)
    {
        std::string message;
        if (!readMessage(fd, message, maxRequestBytes)) {
            return true;
        }
        Reader r(message);
        if (r.u32() != protocolMagic) {
            return true;
        }
        Op op = Op(r.u32());
        Writer w;
        if (op == Op::quit) {
            return false;
        }
        if (op == Op::status) {
            w.u32(protocolMagic);
            w.u32(m_index.firstScanDone() && !m_index.scanning() ? 1 : 0);
            w.u64(m_index.liveCount());
            w.u64(m_index.overheadBytes());
            w.u64(m_index.nameBytes());
        } else if (op == Op::query) {
            QueryRequest request;
            if (!readQuery(r, request)) {
                return true;
            }
            MatchOptions options { (request.bits & matchCaseBit) != 0,
                (request.bits & matchWholeWordBit) != 0, (request.bits & matchPathBit) != 0,
                (request.bits & regexBit) != 0 };
            try {
                Matcher matcher(request.search, options);
                writeResults(w, m_index, request, matcher);
            } catch (const BadPattern&) {
                w.bytes().clear();
                w.u32(statusInvalidParameter);
            }
        } else {
            return true;
        }
        std::string reply = w.framed();
        writeFully(fd, reply.data(), reply.size());
        return true;
    }

    int m_listener;
    std::string m_path;
    ino_t m_inode;
    Index& m_index;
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
    if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 64) != 0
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
    setSocketTimeouts(fd, 30000);
    const std::string request = bareRequest(Op::quit);
    const bool sent = writeFully(fd, request.data(), request.size());
    // The engine closes the connection once it has read the request.
    char byte = 0;
    while (sent && recv(fd, &byte, 1, 0) > 0) { }
    close(fd);
    for (int i = 0; sent && i < 300; ++i) {
        int probe = connectSocket(path);
        if (probe < 0) {
            return 0;
        }
        close(probe);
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
