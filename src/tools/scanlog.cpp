#include "tools/scanlog.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The name stem of a scan at this moment; a second scan ending in the same second gets "-2" and so on.
QString freeStem(const QDir& folder, const QDateTime& when)
{
    const QString base = QStringLiteral("scan-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString stem = base;
    for (int n = 2;
         folder.exists(stem + QStringLiteral(".txt")) || folder.exists(stem + QStringLiteral(".csv")); ++n) {
        stem = base + QLatin1Char('-') + QString::number(n);
    }
    return stem;
}

QString writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    return {};
}

} // namespace

QString writeScanLog(const QString& folder, const QDateTime& when, const QString& text, const QByteArray& csv)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        return QStringLiteral("扫描日志文件夹 %1 不存在").arg(QDir::toNativeSeparators(folder));
    }
    const QDir dir(folder);
    const QString stem = dir.filePath(freeStem(dir, when));
    QString why = writeWhole(stem + QStringLiteral(".txt"), text.toUtf8());
    if (why.isEmpty() && !csv.isEmpty()) {
        why = writeWhole(stem + QStringLiteral(".csv"), csv);
    }
    if (!why.isEmpty()) {
        return QStringLiteral("扫描日志无法写入文件夹 %1:%2").arg(QDir::toNativeSeparators(folder), why);
    }
    return {};
}
