#include "tools/paths.h"

#include <QDir>

namespace {
ProgramPaths& paths()
{
    static ProgramPaths instance;
    return instance;
}
} // namespace

QString joinPath(std::initializer_list<QString> parts)
{
    QString joined;
    for (const QString& part : parts) {
        if (!joined.isEmpty() && !joined.endsWith(QDir::separator()) && !joined.endsWith(u'/')) {
            joined += QDir::separator();
        }
        joined += part;
    }
    return QDir::toNativeSeparators(joined);
}

void findPath()
{
    findPath(QDir::currentPath());
}

void findPath(const QString& workDir)
{
    ProgramPaths& p = paths();
    p.workDir = QDir::toNativeSeparators(workDir);
    p.readmeFile = joinPath({ workDir, QStringLiteral("readme"), QStringLiteral("readme.md") });
    p.databaseDir = joinPath({ workDir, QStringLiteral("database") });
    p.databaseFile = joinPath({ workDir, QStringLiteral("database"), QStringLiteral("database.db") });
}

const ProgramPaths& programPaths()
{
    return paths();
}
