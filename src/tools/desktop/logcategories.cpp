#include "tools/desktop/logcategories.h"

Q_LOGGING_CATEGORY(lcStartup, "varnek.startup", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDatabase, "varnek.database", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLaunch, "varnek.launch", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScan, "varnek.scan", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSearch, "varnek.search", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVersion, "varnek.version", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "varnek.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTasks, "varnek.tasks", QtInfoMsg)
