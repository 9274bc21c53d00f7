#pragma once

#include <QLoggingCategory>

// Diagnostics by subsystem; QT_LOGGING_RULES (or a qtlogging.ini) turns them up or down, for example
// "varnek.scan.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcStartup) // start-up, command line, one instance, the log itself
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
Q_DECLARE_LOGGING_CATEGORY(lcLaunch) // client launchers, quick-launch entries, commands
Q_DECLARE_LOGGING_CATEGORY(lcScan) // ping and the scanner
Q_DECLARE_LOGGING_CATEGORY(lcSearch) // the command bar and the file search
Q_DECLARE_LOGGING_CATEGORY(lcVersion) // the version check
Q_DECLARE_LOGGING_CATEGORY(lcUi) // the screens and their messages
Q_DECLARE_LOGGING_CATEGORY(lcTasks) // background work that failed with nobody waiting for it
