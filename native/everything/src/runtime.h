// Where the engine's socket lives and who may use it: one socket per user, in a folder only that user
// can write to, answered only for peers of that user.
#pragma once

#include <chrono>
#include <string>

namespace searchd {

// The user's runtime folder: $XDG_RUNTIME_DIR, else /run/user/<uid>, else a folder of this user's own
// under /tmp (made here with mode 0700). Empty when no such folder is safe to use: it must be a real
// folder (not a link) owned by this user that nobody else can write to.
std::string runtimeDirectory();

// "varnek-searchd.socket" in the runtime folder; empty when there is none.
std::string socketPath();

// True when path is a socket that this user owns.
bool socketOwnedByUser(const std::string& path);

// True when the process at the other end of a connected Unix socket runs as this user.
bool peerIsUser(int fd);

// A blocking connection to the Unix socket at path; -1 when nothing answers there.
int connectSocket(const std::string& path);

using Deadline = std::chrono::steady_clock::time_point;
constexpr Deadline noDeadline = Deadline::max();

// Whole reads and writes on a blocking socket; false on an error, a time-out, an early end or when the
// deadline passes first.
bool readFully(int fd, void* data, size_t size, Deadline deadline = noDeadline);
bool writeFully(int fd, const void* data, size_t size, Deadline deadline = noDeadline);

// One length-prefixed message; false when it is missing, cut short or longer than limit.
bool readMessage(int fd, std::string& message, size_t limit, Deadline deadline = noDeadline);

// Send and receive time-outs of a socket, in milliseconds.
void setSocketTimeouts(int fd, int milliseconds);

} // namespace searchd
