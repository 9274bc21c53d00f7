#pragma once

// This process's resident memory, for the benchmarks (the start-up one runs without Google Benchmark).

#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_WIN
// windows.h before psapi.h, which needs its types.
#include <windows.h>

#include <psapi.h>

// This process's resident memory (its working set), in KiB.
inline long residentKiB()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
        return 0;
    }
    return long(counters.WorkingSetSize / 1024);
}
#else
// This process's resident memory, in KiB.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}
#endif
