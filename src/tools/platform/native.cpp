#include "tools/platform/native.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>

#include <cstdio>

#ifdef Q_OS_WIN
// shellapi.h needs windows.h before it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <QAbstractEventDispatcher>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <csignal>
#include <limits>
#include <locale.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#endif
#endif

namespace native {

#ifdef Q_OS_WIN

unsigned oemCodePage()
{
    return GetOEMCP();
}

QString decodeCodePage(QByteArrayView bytes, unsigned codePage)
{
    if (bytes.isEmpty()) {
        return QString();
    }
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), length);
    return QString::fromStdWString(wide);
}

void setNativeArguments(QProcess& process, const QString& arguments)
{
    process.setNativeArguments(arguments);
}

bool endProcess(qint64 pid)
{
    if (pid <= 0) {
        return false;
    }
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!handle) {
        return false;
    }
    const BOOL ended = TerminateProcess(handle, UINT(-1));
    CloseHandle(handle);
    return ended != 0;
}

void loadFontConfiguration() { }

quint64 raiseOpenFileLimit()
{
    return 0;
}

uint userId()
{
    return 0;
}

bool openForAppending(QFile& file, const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), FILE_APPEND_DATA,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
        nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(handle);
        return false;
    }
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return false;
    }
    return true;
}

bool shellOpen(const QString& target)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", reinterpret_cast<const wchar_t*>(target.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute signals success by a value above 32.
    return result > 32;
}

int finishProcess(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), UINT(exitCode));
    return exitCode;
}

#else

unsigned oemCodePage()
{
    return 936;
}

QString decodeCodePage(QByteArrayView bytes, unsigned codePage)
{
    if (bytes.isEmpty()) {
        return QString();
    }
    // One ICU converter per thread, its state cleared before each use: as stateless as the Windows
    // call, without opening a converter for every piece of output.
    thread_local QStringDecoder gbk = [] {
        // GB18030 is a superset of GBK for every two-byte character.
        QStringDecoder decoder("GBK");
        return decoder.isValid() ? std::move(decoder) : QStringDecoder("GB18030");
    }();
    if (codePage == 936) {
        gbk.resetState();
        return gbk.decode(bytes);
    }
    QStringDecoder latin(QStringDecoder::Latin1);
    return latin.decode(bytes);
}

void setNativeArguments(QProcess&, const QString&) { }

bool endProcess(qint64 pid)
{
    // 0 and negative ids name process groups (-1 every process we may signal): never those.
    if (pid <= 0) {
        return false;
    }
#if defined(Q_OS_LINUX) && defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    // A pidfd names this very process, so the late SIGKILL cannot hit another one that got its id.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (pidfd < 0) {
        return ::kill(pid_t(pid), SIGTERM) == 0;
    }
    if (::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) != 0) {
        ::close(pidfd);
        return false;
    }
    // A program that ignores SIGTERM gets SIGKILL after a grace (on the caller's event loop).
    if (QAbstractEventDispatcher::instance()) {
        constexpr int graceMs = 1000;
        QTimer::singleShot(graceMs, [pidfd] {
            ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
            ::close(pidfd);
        });
    } else {
        ::close(pidfd);
    }
    return true;
#else
    return ::kill(pid_t(pid), SIGTERM) == 0;
#endif
}

bool shellOpen(const QString&)
{
    return false;
}

bool openForAppending(QFile& file, const QString& path)
{
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void loadFontConfiguration()
{
    // Read under a "C" locale of this thread's own: meanwhile the application object sets the
    // process's locale (setlocale), which no other thread may read while it changes. The configuration
    // reads its numbers the same way under any locale.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (!c) {
        return; // the toolkit loads the configuration itself later
    }
    const locale_t previous = uselocale(c);
    FcInit();
    uselocale(previous);
    freelocale(c);
}

uint userId()
{
    return uint(getuid());
}

int finishProcess(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    return exitCode;
}

quint64 raiseOpenFileLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<quint64>::max() : quint64(limit.rlim_cur);
}

#endif

} // namespace native
