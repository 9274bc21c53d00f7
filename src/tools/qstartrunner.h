#pragma once

// Starting a path, a document, a web address or a command name with the handler the system has for
// it: quick-launch entries, the command bar and the file search page all open things this way.

#include "tools/context.h"
#include "tools/platform/platform.h"
#include "tools/shell/command.h"

#include <QString>

#include <QCoro/QCoroTask>

// How one target is started on a system.
struct QstartLaunch {
    enum class Kind {
        // A one-line script for the runner, which waits for it (Windows: cmd returns as soon as start
        // has handed the target on; Linux: xdg-open).
        Script,
        // A program started and left running (Linux: an executable or a program found on PATH).
        Program,
    };
    Kind kind = Kind::Script;
    QString script;
    Command command;
};

// Windows: "cmd /c start" with an empty title, the quoted path, a blank and the arguments unchanged. Linux:
// an executable file, or a name found on PATH, started with the arguments split into words as the runner
// splits a line; anything else opened with xdg-open.
QstartLaunch qStartLaunchFor(const QString& path, const QString& arguments, Os os);

inline const QString pathRefused = QStringLiteral("启动路径不能以'-'开头,请检查路径!");

// Starts the target; a failure shows the error dialog "启动程序出错,error:" and the runner's error text.
// A path beginning with "-" is refused with pathRefused before anything starts. Never fails to its
// caller.
QCoro::Task<void> qStartRunner(Context context, QString path, QString arguments);
