#include "testutil.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QStringEncoder>

#include <signal.h>
#endif

bool processGone(qint64 pid)
{
#ifdef Q_OS_WIN
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process) {
        return true;
    }
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    return ::kill(pid_t(pid), 0) != 0;
#endif
}

QByteArray gbkBytes(const QString& text)
{
#ifdef Q_OS_WIN
    // The Windows build of Qt has no ICU, hence no GBK encoder: code page 936 is Windows' own.
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int size = WideCharToMultiByte(936, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, '\0');
    WideCharToMultiByte(936, 0, wide, int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
#else
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
#endif
}

QByteArray consoleBytes(const QString& text)
{
#ifdef Q_OS_WIN
    return gbkBytes(text);
#else
    return text.toUtf8();
#endif
}
