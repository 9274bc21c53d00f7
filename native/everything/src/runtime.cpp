#include "runtime.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace searchd {

namespace {

// Waits until fd is ready for events or the deadline passes.
bool readyBefore(int fd, short events, Deadline deadline)
{
    if (deadline == noDeadline) {
        return true;
    }
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p { fd, events, 0 };
        int n = poll(&p, 1, int(std::min<int64_t>(left.count(), 60000)));
        if (n > 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
    }
}

bool safeDirectory(const std::string& path)
{
    struct stat st { };
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &st) != 0) {
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::string runtimeDirectory()
{
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        // A runtime folder that is set but unsafe is not replaced by another: the user's sessions must
        // all agree on one socket.
        return safeDirectory(xdg) ? std::string(xdg) : std::string();
    }
    std::string run = "/run/user/" + std::to_string(getuid());
    if (safeDirectory(run)) {
        return run;
    }
    std::string own = "/tmp/varnek-searchd-" + std::to_string(getuid());
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return safeDirectory(own) ? own : std::string();
}

std::string socketPath()
{
    std::string dir = runtimeDirectory();
    return dir.empty() ? std::string() : dir + "/varnek-searchd.socket";
}

bool socketOwnedByUser(const std::string& path)
{
    struct stat st { };
    return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid();
}

bool peerIsUser(int fd)
{
    struct ucred cred { };
    socklen_t size = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred
        && cred.uid == getuid();
}

int connectSocket(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool readFully(int fd, void* data, size_t size, Deadline deadline)
{
    char* at = static_cast<char*>(data);
    while (size > 0) {
        if (!readyBefore(fd, POLLIN, deadline)) {
            return false;
        }
        ssize_t n = recv(fd, at, size, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool writeFully(int fd, const void* data, size_t size, Deadline deadline)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        if (!readyBefore(fd, POLLOUT, deadline)) {
            return false;
        }
        ssize_t n = send(fd, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool readMessage(int fd, std::string& message, size_t limit, Deadline deadline)
{
    uint32_t size = 0;
    if (!readFully(fd, &size, sizeof size, deadline) || size > limit) {
        return false;
    }
    message.resize(size);
    return readFully(fd, message.data(), size, deadline);
}

void setSocketTimeouts(int fd, int milliseconds)
{
    struct timeval tv { };
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

} // namespace searchd
