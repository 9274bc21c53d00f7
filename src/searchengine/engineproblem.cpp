#include "searchengine/engineproblem.h"

#include "tools/platform/native.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A folder only this user can write to, as the engine demands it.
bool privateFolder(const QString& path, uint user)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && info.ownerId() == user
        && !(info.permissions() & (QFile::WriteGroup | QFile::WriteOther));
}

QString linuxProblem(const QString& libraryPath, const EnginePlaces& places)
{
    const uint user = native::userId();
    if (!places.runtime.isEmpty()) {
        if (!privateFolder(places.runtime, user)) {
            return QStringLiteral(
                "搜索引擎无法启动：运行文件夹 %1 (XDG_RUNTIME_DIR) 不是当前用户私有的文件夹。")
                .arg(places.runtime);
        }
    } else if (!privateFolder(places.userRun, user)) {
        const QString& fallback = places.fallback;
        if (QFileInfo::exists(fallback) && !privateFolder(fallback, user)) {
            return QStringLiteral("搜索引擎无法启动：没有设置运行文件夹 (XDG_RUNTIME_DIR)，而备用文件夹 %1 "
                                  "属于其他用户或其他用户可写。请设置 XDG_RUNTIME_DIR 后重新启动 Varnek。")
                .arg(fallback);
        }
    }
    const QString engine = QFileInfo(libraryPath).absoluteDir().filePath(QStringLiteral("varnek-searchd"));
    if (!QFileInfo(engine).isExecutable()) {
        return QStringLiteral("搜索引擎无法启动：找不到 %1。").arg(engine);
    }
    return QStringLiteral("搜索引擎没有应答，请稍后再试。");
}

} // namespace

EnginePlaces EnginePlaces::fromEnvironment()
{
    const uint user = native::userId();
    return { qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/%1").arg(user),
        QStringLiteral("/tmp/varnek-searchd-%1").arg(user) };
}

QString engineProblemText(const QString& libraryPath, Os os, const EnginePlaces& places)
{
    switch (os) {
    case Os::Windows:
        return QStringLiteral("无法连接 Everything 搜索引擎，请确认 Everything 正在运行。");
    case Os::Linux:
        return linuxProblem(libraryPath, places);
    }
    return {};
}
