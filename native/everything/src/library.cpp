// The client library the program loads as Everything64.dll: it keeps the query settings and the last
// result list of the process, as the vendor's library does, and asks the engine (varnek-searchd) for
// the results, starting the engine from beside the library when none answers.

#include "../everything_sdk.h"
#include "protocol.h"
#include "runtime.h"
#include "utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace searchd;

namespace {

struct Result {
    Kind kind = Kind::file;
    std::u16string name, path, fullPath, extension, highlightedName, highlightedPath, highlightedFullPath;
    int64_t size = 0;
    uint64_t created = 0, modified = 0, accessed = 0;
    uint32_t attributes = 0;
};

struct State {
    std::mutex mutex;
    std::u16string search;
    bool matchCase = false, matchWholeWord = false, matchPath = false, regex = false;
    EVT_DWORD max = 0xFFFFFFFF, offset = 0, sort = sortNameAscending, requestFlags = flagFileName | flagPath;
    EVT_DWORD lastError = EVT_OK;

    EVT_DWORD grantedFlags = 0, listSort = 0;
    EVT_DWORD numFiles = 0, numFolders = 0, totFiles = 0, totFolders = 0;
    std::vector<Result> results;
};

State& state()
{
    static State s;
    return s;
}

std::u16string toUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        size_t length = c < 0x80 ? 1
            : (c & 0xE0) == 0xC0 ? 2
            : (c & 0xF0) == 0xE0 ? 3
            : (c & 0xF8) == 0xF0 ? 4
                                 : 0;
        if (length == 1) {
            cp = c;
        } else if (length > 1 && i + length <= text.size()) {
            char32_t value = c & (0x7F >> length);
            bool valid = true;
            for (size_t k = 1; k < length; ++k) {
                unsigned char next = static_cast<unsigned char>(text[i + k]);
                valid = valid && (next & 0xC0) == 0x80;
                value = (value << 6) | (next & 0x3F);
            }
            if (valid && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                cp = value;
            } else {
                length = 1;
            }
        } else {
            length = 1; // a byte that starts no sequence: shown as the replacement character
        }
        i += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string toUtf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(cp, out);
    }
    return out;
}

std::u16string extensionOf(const std::u16string& name)
{
    size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

// Starts varnek-searchd from the folder this library was loaded from, detached from the calling
// process (its own session, no inherited descriptors), so it outlives the program.
bool startEngine()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&Everything_QueryW), &info) == 0 || !info.dli_fname) {
        return false;
    }
    std::string library = info.dli_fname;
    size_t slash = library.rfind('/');
    std::string program
        = (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + "/varnek-searchd";
    if (access(program.c_str(), X_OK) != 0) {
        return false;
    }
    char* argv[] = { const_cast<char*>(program.c_str()), nullptr };
    pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            close_range(3, ~0U, 0);
            execv(program.c_str(), argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return true;
}

// How long a query may take in all, the engine's start included: the program's UI thread waits for it.
constexpr auto queryTimeLimit = std::chrono::seconds(2);

// A connection to this user's engine, started when none answers; -1 when no engine can be reached in
// time or the socket's place is held by another user.
int connectEngine(Deadline deadline)
{
    std::string path = socketPath();
    if (path.empty()) {
        return -1;
    }
    struct stat st { };
    bool exists = lstat(path.c_str(), &st) == 0;
    if (exists && !socketOwnedByUser(path)) {
        return -1;
    }
    int fd = exists ? connectSocket(path) : -1;
    if (fd < 0) {
        if (!startEngine()) {
            return -1;
        }
        while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (socketOwnedByUser(path)) {
                fd = connectSocket(path);
            }
        }
        if (fd < 0) {
            return -1;
        }
    }
    if (!peerIsUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool parseReply(std::string_view reply, State& s)
{
    Reader r(reply);
    uint32_t status = r.u32();
    if (!r.ok()) {
        return false;
    }
    if (status != statusOk) {
        s.lastError = status;
        return true;
    }
    s.grantedFlags = r.u32();
    s.listSort = r.u32();
    s.numFiles = r.u32();
    s.numFolders = r.u32();
    s.totFiles = r.u32();
    s.totFolders = r.u32();
    uint64_t count = uint64_t(s.numFiles) + s.numFolders;
    if (!r.ok()) {
        return false;
    }
    // A count is only believed as far as the reply can hold that many results.
    s.results.reserve(size_t(std::min<uint64_t>(count, reply.size() / 64)));
    for (uint64_t i = 0; i < count; ++i) {
        Result item;
        item.kind = Kind(r.u8());
        item.name = toUtf16(r.text());
        item.path = toUtf16(r.text());
        item.size = r.i64();
        item.created = r.u64();
        item.modified = r.u64();
        item.accessed = r.u64();
        item.attributes = r.u32();
        item.highlightedName = toUtf16(r.text());
        item.highlightedPath = toUtf16(r.text());
        item.highlightedFullPath = toUtf16(r.text());
        if (!r.ok()) {
            return false;
        }
        item.fullPath = item.path == u"/" ? u"/" + item.name : item.path + u"/" + item.name;
        item.extension = item.kind == Kind::file ? extensionOf(item.name) : std::u16string();
        s.results.push_back(std::move(item));
    }
    return r.atEnd();
}

void clearResults(State& s)
{
    s.results.clear();
    s.grantedFlags = 0;
    s.listSort = 0;
    s.numFiles = s.numFolders = s.totFiles = s.totFolders = 0;
}

// The result at index with the field of flag granted; null (and the last error set) otherwise.
const Result* resultFor(State& s, EVT_DWORD index, uint32_t flag)
{
    if (index >= s.results.size()) {
        s.lastError = EVT_ERROR_INVALIDINDEX;
        return nullptr;
    }
    if (flag && !(s.grantedFlags & flag)) {
        s.lastError = EVT_ERROR_INVALIDREQUEST;
        return nullptr;
    }
    return &s.results[index];
}

const EVT_WCHAR* textOf(EVT_DWORD index, uint32_t flag, std::u16string Result::*field)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Result* result = resultFor(s, index, flag);
    return result ? (result->*field).c_str() : nullptr;
}

EVT_BOOL dateOf(EVT_DWORD index, uint32_t flag, uint64_t Result::*field, EVT_FILETIME* time)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Result* result = resultFor(s, index, flag);
    if (!result) {
        return 0;
    }
    if (!time) {
        s.lastError = EVT_ERROR_INVALIDPARAMETER;
        return 0;
    }
    uint64_t value = result->*field;
    time->dwLowDateTime = uint32_t(value);
    time->dwHighDateTime = uint32_t(value >> 32);
    return 1;
}

EVT_BOOL kindIs(EVT_DWORD index, Kind kind)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Result* result = resultFor(s, index, 0);
    return result && result->kind == kind ? 1 : 0;
}

template <typename T> void set(T State::*field, T value)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.*field = value;
}

template <typename T> T get(T State::*field)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.*field;
}

} // namespace

extern "C" {

void Everything_SetSearchW(const EVT_WCHAR* search)
{
    set(&State::search, search ? std::u16string(search) : std::u16string());
}
void Everything_SetMatchCase(EVT_BOOL enable)
{
    set(&State::matchCase, enable != 0);
}
void Everything_SetMatchWholeWord(EVT_BOOL enable)
{
    set(&State::matchWholeWord, enable != 0);
}
void Everything_SetMatchPath(EVT_BOOL enable)
{
    set(&State::matchPath, enable != 0);
}
void Everything_SetRegex(EVT_BOOL enable)
{
    set(&State::regex, enable != 0);
}
void Everything_SetMax(EVT_DWORD max)
{
    set(&State::max, max);
}
void Everything_SetOffset(EVT_DWORD offset)
{
    set(&State::offset, offset);
}
void Everything_SetSort(EVT_DWORD sort)
{
    set(&State::sort, sort);
}
void Everything_SetRequestFlags(EVT_DWORD flags)
{
    set(&State::requestFlags, flags);
}

EVT_BOOL Everything_QueryW(EVT_BOOL /*wait: answers always arrive before the call returns*/)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    clearResults(s);
    s.lastError = EVT_OK;

    QueryRequest request;
    request.bits = (s.matchCase ? matchCaseBit : 0) | (s.matchWholeWord ? matchWholeWordBit : 0)
        | (s.matchPath ? matchPathBit : 0) | (s.regex ? regexBit : 0);
    request.max = s.max;
    request.offset = s.offset;
    request.sort = s.sort;
    request.requestFlags = s.requestFlags;
    request.search = toUtf8(s.search);
    Writer w;
    writeQuery(w, request);
    std::string framed = w.framed();

    const Deadline deadline = std::chrono::steady_clock::now() + queryTimeLimit;
    int fd = connectEngine(deadline);
    if (fd < 0) {
        s.lastError = EVT_ERROR_IPC;
        return 0;
    }
    bool ok = false;
    try {
        std::string reply;
        ok = writeFully(fd, framed.data(), framed.size(), deadline)
            && readMessage(fd, reply, size_t(1) << 31, deadline) && parseReply(reply, s);
    } catch (const std::bad_alloc&) {
        // No exception leaves a C function: a list too large for memory is the engine's memory error.
        close(fd);
        clearResults(s);
        s.lastError = EVT_ERROR_MEMORY;
        return 0;
    }
    close(fd);
    if (!ok) {
        clearResults(s);
        s.lastError = EVT_ERROR_IPC;
        return 0;
    }
    return s.lastError == EVT_OK ? 1 : 0;
}

EVT_DWORD Everything_GetNumFileResults(void)
{
    return get(&State::numFiles);
}
EVT_DWORD Everything_GetNumFolderResults(void)
{
    return get(&State::numFolders);
}
EVT_DWORD Everything_GetNumResults(void)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return EVT_DWORD(s.results.size());
}
EVT_DWORD Everything_GetTotFileResults(void)
{
    return get(&State::totFiles);
}
EVT_DWORD Everything_GetTotFolderResults(void)
{
    return get(&State::totFolders);
}
EVT_DWORD Everything_GetTotResults(void)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.totFiles + s.totFolders;
}
EVT_DWORD Everything_GetResultListRequestFlags(void)
{
    return get(&State::grantedFlags);
}
EVT_DWORD Everything_GetResultListSort(void)
{
    return get(&State::listSort);
}
EVT_DWORD Everything_GetLastError(void)
{
    return get(&State::lastError);
}

EVT_BOOL Everything_IsFileResult(EVT_DWORD index)
{
    return kindIs(index, Kind::file);
}
EVT_BOOL Everything_IsFolderResult(EVT_DWORD index)
{
    return kindIs(index, Kind::folder);
}
EVT_BOOL Everything_IsVolumeResult(EVT_DWORD index)
{
    return kindIs(index, Kind::volume);
}

const EVT_WCHAR* Everything_GetResultFileNameW(EVT_DWORD index)
{
    return textOf(index, flagFileName, &Result::name);
}
const EVT_WCHAR* Everything_GetResultPathW(EVT_DWORD index)
{
    return textOf(index, flagPath, &Result::path);
}
const EVT_WCHAR* Everything_GetResultExtensionW(EVT_DWORD index)
{
    return textOf(index, flagExtension, &Result::extension);
}
const EVT_WCHAR* Everything_GetResultFileListFileNameW(EVT_DWORD index)
{
    // No file lists on this system: the flag is never granted.
    return textOf(index, 0x0200, &Result::name);
}
const EVT_WCHAR* Everything_GetResultHighlightedFileNameW(EVT_DWORD index)
{
    return textOf(index, flagHighlightedFileName, &Result::highlightedName);
}
const EVT_WCHAR* Everything_GetResultHighlightedPathW(EVT_DWORD index)
{
    return textOf(index, flagHighlightedPath, &Result::highlightedPath);
}
const EVT_WCHAR* Everything_GetResultHighlightedFullPathAndFileNameW(EVT_DWORD index)
{
    return textOf(index, flagHighlightedFullPath, &Result::highlightedFullPath);
}

EVT_DWORD Everything_GetResultFullPathNameW(EVT_DWORD index, EVT_WCHAR* buffer, EVT_DWORD size)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Result* result = resultFor(s, index, flagFullPath);
    if (!result) {
        if (buffer && size > 0) {
            buffer[0] = 0;
        }
        return 0;
    }
    const std::u16string& text = result->fullPath;
    if (!buffer) {
        return EVT_DWORD(text.size());
    }
    if (size == 0) {
        return 0;
    }
    size_t copied = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), copied * sizeof(EVT_WCHAR));
    buffer[copied] = 0;
    return EVT_DWORD(copied);
}

EVT_BOOL Everything_GetResultSize(EVT_DWORD index, int64_t* size)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Result* result = resultFor(s, index, flagSize);
    if (!result) {
        return 0;
    }
    if (!size) {
        s.lastError = EVT_ERROR_INVALIDPARAMETER;
        return 0;
    }
    *size = result->size;
    return 1;
}

EVT_BOOL Everything_GetResultDateCreated(EVT_DWORD index, EVT_FILETIME* time)
{
    return dateOf(index, flagDateCreated, &Result::created, time);
}
EVT_BOOL Everything_GetResultDateModified(EVT_DWORD index, EVT_FILETIME* time)
{
    return dateOf(index, flagDateModified, &Result::modified, time);
}
EVT_BOOL Everything_GetResultDateAccessed(EVT_DWORD index, EVT_FILETIME* time)
{
    return dateOf(index, flagDateAccessed, &Result::accessed, time);
}
// Run and recent-change dates are kept by no engine here: never granted.
EVT_BOOL Everything_GetResultDateRun(EVT_DWORD index, EVT_FILETIME* time)
{
    return dateOf(index, 0x0800, &Result::accessed, time);
}
EVT_BOOL Everything_GetResultDateRecentlyChanged(EVT_DWORD index, EVT_FILETIME* time)
{
    return dateOf(index, 0x1000, &Result::accessed, time);
}

EVT_DWORD Everything_GetResultAttributes(EVT_DWORD index)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Result* result = resultFor(s, index, flagAttributes);
    return result ? result->attributes : 0xFFFFFFFF;
}

EVT_DWORD Everything_GetResultRunCount(EVT_DWORD index)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    resultFor(s, index, 0x0400);
    return 0;
}

} // extern "C"
