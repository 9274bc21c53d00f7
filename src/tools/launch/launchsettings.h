#pragma once

#include "tools/platform/platform.h"

#include <QString>

#include <optional>

// What the launchers take of the user's settings, handed in by their caller at the moment of a start
// so that a changed setting applies to the next one.

inline const QString defaultBaudRate = QStringLiteral("9600");

// The serial line of the serial logins: the chosen port ("" when none is) and the baud rate.
struct SerialLine {
    QString port;
    QString baudRate = defaultBaudRate;
};

struct LaunchSettings {
    // "putty", "SecureCRT" or "Xshell"; none when never chosen.
    std::optional<QString> termType;
    // Full paths; empty when not configured.
    QString secureCRTPath;
    QString xshellPath;
    SerialLine serial;
    // Whose client forms run (tests ask for either).
    Os os = hostOs;
};

// What the options page says beside the Xshell choice: Xshell exists for Windows only.
inline QString xshellNote(Os os)
{
    switch (os) {
    case Os::Windows:
        return {};
    case Os::Linux:
        return QStringLiteral("(仅 Windows)");
    }
    return {};
}

// The options page's chooser of a client program: ".exe" files on Windows; on Linux any executable
// file (empty: no name filter).
inline QString clientProgramNameFilter(Os os)
{
    switch (os) {
    case Os::Windows:
        return QStringLiteral("可执行文件 (*.exe)");
    case Os::Linux:
        return {};
    }
    return {};
}
