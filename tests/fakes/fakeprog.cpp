// Stand-in for the Windows programs the tests start (netsh, ping, tracert, cmd, cmdkey, mstsc and the
// login clients). One binary, installed under each program's name: it records its arguments, writes the
// output a test chose (or, for ping and tracert, what a Chinese Windows writes, in GBK) and exits with
// the code a test chose. The environment protocol is described in README.md next to this file.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

// GBK text of the console messages, each with its UTF-8 form above it.
namespace gbk {
// "正在 Ping "
const char* const pinging = "\xd5\xfd\xd4\xda Ping ";
// " 具有 "
const char* const with = " \xbe\xdf\xd3\xd0 ";
// " 字节的数据:"
const char* const bytesOfData = " \xd7\xd6\xbd\xda\xb5\xc4\xca\xfd\xbe\xdd:";
// "来自 "
const char* const from = "\xc0\xb4\xd7\xd4 ";
// " 的回复: 字节="
const char* const replyBytes = " \xb5\xc4\xbb\xd8\xb8\xb4: \xd7\xd6\xbd\xda=";
// " 时间<1ms TTL="
const char* const timeTtl = " \xca\xb1\xbc\xe4<1ms TTL=";
// "请求超时。"
const char* const timedOut = "\xc7\xeb\xc7\xf3\xb3\xac\xca\xb1\xa1\xa3";
// " 的 Ping 统计信息:"
const char* const statistics = " \xb5\xc4 Ping \xcd\xb3\xbc\xc6\xd0\xc5\xcf\xa2:";
// "    数据包: 已发送 = "
const char* const packetsSent = "    \xca\xfd\xbe\xdd\xb0\xfc: \xd2\xd1\xb7\xa2\xcb\xcd = ";
// "，已接收 = "
const char* const received = "\xa3\xac\xd2\xd1\xbd\xd3\xca\xd5 = ";
// "，丢失 = "
const char* const lost = "\xa3\xac\xb6\xaa\xca\xa7 = ";
// "% 丢失)，"
const char* const lostPercent = "% \xb6\xaa\xca\xa7)\xa3\xac";
// "往返行程的估计时间(以毫秒为单位):"
const char* const roundTrip = "\xcd\xf9\xb7\xb5\xd0\xd0\xb3\xcc\xb5\xc4\xb9\xc0\xbc\xc6\xca\xb1\xbc\xe4("
                              "\xd2\xd4\xba\xc1\xc3\xeb\xce\xaa\xb5\xa5\xce\xbb):";
// "    最短 = "
const char* const minimum = "    \xd7\xee\xb6\xcc = ";
// "ms，最长 = "
const char* const maximum = "ms\xa3\xac\xd7\xee\xb3\xa4 = ";
// "ms，平均 = "
const char* const average = "ms\xa3\xac\xc6\xbd\xbe\xf9 = ";
// "Ping 请求找不到主机 "
const char* const unknownHost = "Ping \xc7\xeb\xc7\xf3\xd5\xd2\xb2\xbb\xb5\xbd\xd6\xf7\xbb\xfa ";
// "。请检查该名称，然后重试。"
const char* const checkName = "\xa1\xa3\xc7\xeb\xbc\xec\xb2\xe9\xb8\xc3\xc3\xfb\xb3\xc6\xa3\xac\xc8\xbb\xba"
                              "\xf3\xd6\xd8\xca\xd4\xa1\xa3";
// "通过最多 30 个跃点跟踪到 "
const char* const tracing
    = "\xcd\xa8\xb9\xfd\xd7\xee\xb6\xe0 30 \xb8\xf6\xd4\xbe\xb5\xe3\xb8\xfa\xd7\xd9\xb5\xbd ";
// " 的路由"
const char* const route = " \xb5\xc4\xc2\xb7\xd3\xc9";
// "     <1 毫秒"
const char* const hopTime = "     <1 \xba\xc1\xc3\xeb";
// "跟踪完成。"
const char* const traceComplete = "\xb8\xfa\xd7\xd9\xcd\xea\xb3\xc9\xa1\xa3";
// "无法解析目标系统名称 "
const char* const cannotResolve
    = "\xce\xde\xb7\xa8\xbd\xe2\xce\xf6\xc4\xbf\xb1\xea\xcf\xb5\xcd\xb3\xc3\xfb\xb3\xc6 ";
// "。"
const char* const fullStop = "\xa1\xa3";
} // namespace gbk

std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "putty.exe" -> "PUTTY", "WinSCP.exe" -> "WINSCP", "SecureCRT" -> "SECURECRT".
std::string envKey(std::string name)
{
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) {
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        if (tail == ".exe") {
            name.resize(name.size() - 4);
        }
    }
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? char(std::toupper(static_cast<unsigned char>(c)))
                                                        : '_';
    }
    return name;
}

std::optional<std::string> env(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (!value) {
        return std::nullopt;
    }
    return std::string(value);
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

#ifdef _WIN32
// Records are UTF-8 on both systems: on Windows the words and folders are taken in UTF-16 and converted.
std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}
#endif

std::string currentDirectory()
{
#ifndef _WIN32
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size())) {
        return buffer.data();
    }
#else
    std::vector<wchar_t> buffer(32768);
    if (GetCurrentDirectoryW(DWORD(buffer.size()), buffer.data())) {
        return utf8(buffer.data());
    }
#endif
    return std::string();
}

// Appends this call to the record file and returns its number among the calls of this program (1 for
// the first). Without a record file every call counts as the first.
int record(const std::string& program, const std::vector<std::string>& args, const std::string& extra)
{
    const auto file = env("FAKE_RECORD_FILE");
    if (!file || file->empty()) {
        return 1;
    }
    std::string line = "{\"program\":" + jsonString(program) + ",\"args\":[";
    for (size_t i = 0; i < args.size(); ++i) {
        line += (i ? "," : "") + jsonString(args[i]);
    }
    line += "],\"cwd\":" + jsonString(currentDirectory()) + extra + "}\n";
    const std::string needle = "{\"program\":" + jsonString(program) + ",";

    int previous = 0;
#ifndef _WIN32
    // Probes run side by side: count and append under one lock.
    const int fd = open(file->c_str(), O_RDWR | O_CREAT | O_APPEND, 0644);
    if (fd < 0) {
        return 1;
    }
    flock(fd, LOCK_EX);
    std::string content;
    char buffer[65536];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        content.append(buffer, size_t(n));
    }
    for (size_t at = 0; (at = content.find(needle, at)) != std::string::npos; at += needle.size()) {
        ++previous;
    }
    const ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    flock(fd, LOCK_UN);
    close(fd);
#else
    // Probes run side by side: count and append under one lock, a mutex of the session.
    const HANDLE lock = CreateMutexW(nullptr, FALSE, L"Local\\varnek-fakeprog-record");
    if (lock) {
        WaitForSingleObject(lock, 10000);
    }
    {
        std::ifstream in(*file, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t at = 0; (at = content.find(needle, at)) != std::string::npos; at += needle.size()) {
            ++previous;
        }
    }
    std::ofstream(*file, std::ios::binary | std::ios::app) << line;
    if (lock) {
        ReleaseMutex(lock);
        CloseHandle(lock);
    }
#endif
    return previous + 1;
}

struct Settings {
    std::string key;
    int call = 1;

    // FAKE_<KEY>_<NAME>_<call> wins over FAKE_<KEY>_<NAME>.
    std::optional<std::string> get(const std::string& name) const
    {
        const std::string base = "FAKE_" + key + "_" + name;
        if (auto value = env(base + "_" + std::to_string(call))) {
            return value;
        }
        return env(base);
    }
    int number(const std::string& name, int fallback) const
    {
        const auto value = get(name);
        return value && !value->empty() ? std::atoi(value->c_str()) : fallback;
    }
};

std::optional<std::string> readFile(const std::optional<std::string>& path)
{
    if (!path) {
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        return std::string();
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void sleepMs(int ms)
{
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// A break in standard output (SPLIT_AT): the bytes before it are flushed, then the program waits until
// the resume file exists before it writes the rest, so the reader sees the two parts in two reads.
struct OutputBreak {
    long at = -1;
    std::string resumeFile;
    long written = 0;
};
OutputBreak outputBreak;

void waitForFile(const std::string& path)
{
    for (int i = 0; i < 1000; ++i) {
        if (std::ifstream(path)) {
            return;
        }
        sleepMs(10);
    }
}

void writeBytes(std::FILE* stream, const char* data, size_t size)
{
    OutputBreak& cut = outputBreak;
    if (stream == stdout && cut.at >= cut.written && cut.at < cut.written + long(size)) {
        const size_t first = size_t(cut.at - cut.written);
        std::fwrite(data, 1, first, stream);
        std::fflush(stream);
        waitForFile(cut.resumeFile);
        cut.at = -1;
        data += first;
        size -= first;
        cut.written += long(first);
    }
    std::fwrite(data, 1, size, stream);
    if (stream == stdout) {
        cut.written += long(size);
    }
}

// Writes text line by line, each line flushed on its own after the line delay, as a console program
// writes while it works.
void writeOut(std::FILE* stream, const std::string& text, int delayMs)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        sleepMs(delayMs);
        writeBytes(stream, text.data() + start, end - start);
        std::fflush(stream);
        start = end;
    }
}

bool isIpv4(const std::string& text)
{
    int dots = 0;
    bool digit = false;
    for (const char c : text) {
        if (c == '.') {
            if (!digit) {
                return false;
            }
            ++dots;
            digit = false;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digit = true;
        } else {
            return false;
        }
    }
    return dots == 3 && digit;
}

// The replies a target gets: FAKE_PING_REPLIES is a number, or "target=number" pairs with "*" for the
// rest, e.g. "127.0.0.2=0,127.0.0.3=1,*=2". Default: every request is answered.
int repliesFor(const Settings& settings, const std::string& target, int count)
{
    const auto replies = settings.get("REPLIES");
    if (!replies || replies->empty()) {
        return count;
    }
    if (replies->find('=') == std::string::npos) {
        return std::min(count, std::atoi(replies->c_str()));
    }
    int fallback = count;
    std::stringstream items(*replies);
    for (std::string item; std::getline(items, item, ',');) {
        const auto eq = item.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string name = item.substr(0, eq);
        const int value = std::atoi(item.c_str() + eq + 1);
        if (name == target) {
            return std::min(count, value);
        }
        if (name == "*") {
            fallback = std::min(count, value);
        }
    }
    return fallback;
}

int fakePing(const std::vector<std::string>& args, const Settings& settings, int delayMs)
{
    std::string target;
    std::string size = "32";
    long count = 4;
    bool forever = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-t") {
            forever = true;
        } else if (a == "-n" && hasValue) {
            count = std::atol(args[++i].c_str());
        } else if (a == "-l" && hasValue) {
            size = args[++i];
        } else if ((a == "-w" || a == "-i" || a == "-S" || a == "-v" || a == "-r" || a == "-s" || a == "-j"
                       || a == "-k")
            && hasValue) {
            ++i;
        } else if (!a.empty() && a[0] != '-' && target.empty()) {
            target = a;
        }
    }
    std::string address = target;
    std::string shown = target;
    if (!isIpv4(target)) {
        if (target != "localhost") {
            writeOut(stdout, std::string(gbk::unknownHost) + target + gbk::checkName + "\r\n", delayMs);
            return 1;
        }
        address = "127.0.0.1";
        shown = target + " [" + address + "]";
    }

    const std::string reply
        = std::string(gbk::from) + address + gbk::replyBytes + size + gbk::timeTtl + "128\r\n";
    writeOut(
        stdout, std::string(gbk::pinging) + shown + gbk::with + size + gbk::bytesOfData + "\r\n", delayMs);
    if (forever) {
        // Runs until it is ended, like ping -t.
        for (;;) {
            writeOut(stdout, reply, delayMs > 0 ? delayMs : 100);
        }
    }
    const int answered = repliesFor(settings, target, int(count));
    for (long i = 0; i < count; ++i) {
        writeOut(stdout, i < answered ? reply : std::string(gbk::timedOut) + "\r\n", delayMs);
    }
    const long lostCount = count - answered;
    const long percent = count > 0 ? lostCount * 100 / count : 0;
    std::string stats = "\r\n" + address + gbk::statistics + "\r\n" + gbk::packetsSent + std::to_string(count)
        + gbk::received + std::to_string(answered) + gbk::lost + std::to_string(lostCount) + " ("
        + std::to_string(percent) + gbk::lostPercent + "\r\n";
    if (answered > 0) {
        stats += std::string(gbk::roundTrip) + "\r\n" + gbk::minimum + "0" + gbk::maximum + "0" + gbk::average
            + "0ms\r\n";
    }
    writeOut(stdout, stats, delayMs);
    return answered > 0 ? 0 : 1;
}

int fakeTracert(const std::vector<std::string>& args, int delayMs)
{
    std::string target;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "-h" || a == "-w" || a == "-j" || a == "-S") && i + 1 < args.size()) {
            ++i;
        } else if (!a.empty() && a[0] != '-') {
            target = a;
        }
    }
    std::string address = target;
    std::string shown = target;
    if (!isIpv4(target)) {
        if (target != "localhost") {
            writeOut(stdout, std::string(gbk::cannotResolve) + target + gbk::fullStop + "\r\n", delayMs);
            return 1;
        }
        address = "127.0.0.1";
        shown = target + " [" + address + "]";
    }
    const std::string text = "\r\n" + std::string(gbk::tracing) + shown + gbk::route + "\r\n\r\n" + "  1"
        + gbk::hopTime + gbk::hopTime + gbk::hopTime + " " + address + "\r\n\r\n" + gbk::traceComplete
        + "\r\n";
    writeOut(stdout, text, delayMs);
    return 0;
}

bool exists(const std::string& path)
{
#ifndef _WIN32
    return access(path.c_str(), F_OK) == 0;
#else
    return std::ifstream(path).good();
#endif
}

// What a login client was handed besides its words, recorded with the call: the password file named
// after -pwfile (PuTTY), read unless SKIP_PWFILE says this PuTTY ends without reading it, and whether
// the file was gone soon after; standard input when it is read (/from-stdin of xfreerdp).
std::string clientInput(const std::vector<std::string>& args, const Settings& settings)
{
    std::string extra;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "-pwfile") {
            continue;
        }
        const std::string& path = args[i + 1];
        extra += ",\"pwfileExisted\":" + std::string(exists(path) ? "true" : "false");
        if (settings.number("SKIP_PWFILE", 0) == 0) {
            std::ifstream in(path, std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            extra += ",\"pwfile\":" + jsonString(content);
            bool gone = false;
            for (int tries = 0; tries < 200 && !gone; ++tries) {
                gone = !exists(path);
                if (!gone) {
                    sleepMs(10);
                }
            }
            extra += ",\"pwfileGone\":" + std::string(gone ? "true" : "false");
        }
    }
    for (const std::string& arg : args) {
        if (arg.rfind("/from-stdin", 0) == 0) {
            const std::string input(
                (std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
            extra += ",\"stdin\":" + jsonString(input);
        }
    }
    return extra;
}

} // namespace

int run(const std::string& program, const std::vector<std::string>& args)
{
    Settings settings;
    settings.key = envKey(program);
#ifndef _WIN32
    // Before the call is recorded, so that a test that saw the record may rely on it.
    if (settings.number("IGNORE_TERM", 0) != 0) {
        std::signal(SIGTERM, SIG_IGN);
    }
#endif
    settings.call = record(program, args, clientInput(args, settings));

    const int delayMs = settings.number("DELAY_MS", 0);
    if (const auto resume = settings.get("RESUME_FILE")) {
        outputBreak.at = settings.number("SPLIT_AT", -1);
        outputBreak.resumeFile = *resume;
    }
    if (const auto err = readFile(settings.get("STDERR_FILE"))) {
        writeOut(stderr, *err, 0);
    }

    int exitCode = 0;
    if (const auto output = readFile(settings.get("OUTPUT_FILE"))) {
        if (settings.number("ONE_WRITE", 0) != 0) {
            writeBytes(stdout, output->data(), output->size());
            std::fflush(stdout);
        } else {
            writeOut(stdout, *output, delayMs);
        }
    } else if (settings.key == "PING") {
        exitCode = fakePing(args, settings, delayMs);
    } else if (settings.key == "TRACERT") {
        exitCode = fakeTracert(args, delayMs);
    } else if (settings.key == "NETSH") {
        writeOut(stdout, "\r\n", delayMs);
    }
    sleepMs(settings.number("HOLD_MS", 0));
    if (const int signal = settings.number("SIGNAL", 0)) {
#ifdef _WIN32
        // A crash as Windows reports one: the process ends with an exception's status (an access
        // violation), where the C runtime's raise would only exit with 3.
        (void)signal;
        TerminateProcess(GetCurrentProcess(), 0xC0000005u);
#else
        std::signal(signal, SIG_DFL);
        std::raise(signal);
#endif
    }
    return settings.number("EXIT", exitCode);
}

#ifdef _WIN32
// The C runtime splits the command line into words as every Windows program's does; the wide form keeps
// words outside the ANSI code page whole.
int wmain(int argc, wchar_t** argv)
{
    // Bytes go out as written: text mode would turn every "\r\n" of the output into "\r\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(utf8(argv[i]));
    }
    return run(baseName(argc > 0 ? utf8(argv[0]) : std::string("fakeprog")), args);
}
#else
int main(int argc, char** argv)
{
    return run(baseName(argc > 0 ? argv[0] : "fakeprog"), std::vector<std::string>(argv + 1, argv + argc));
}
#endif
