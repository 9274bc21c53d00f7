#include "tools/scanlog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

TEST(ScanLog, WritesTextAndFindsUnderTheScansTimeAndNeverOverwrites)
{
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 12, 25), QTime(9, 5, 7));
    const QString text = QStringLiteral("开始扫描...\n127.0.0.1:22 端口开放\n");
    ASSERT_EQ(writeScanLog(dir.path(), when, text, "\xEF\xBB\xBF地址,端口\n127.0.0.1,22\n"), "");
    EXPECT_EQ(contents(dir.filePath("scan-20261225-090507.txt")), text.toUtf8());
    EXPECT_EQ(contents(dir.filePath("scan-20261225-090507.csv")),
        QByteArray("\xEF\xBB\xBF地址,端口\n127.0.0.1,22\n"));

    // A second scan ending in the same second keeps the first one's files; one without finds has no CSV.
    ASSERT_EQ(writeScanLog(dir.path(), when, QStringLiteral("second")), "");
    EXPECT_EQ(contents(dir.filePath("scan-20261225-090507-2.txt")), "second");
    EXPECT_FALSE(QFile::exists(dir.filePath("scan-20261225-090507-2.csv")));
    EXPECT_EQ(contents(dir.filePath("scan-20261225-090507.txt")), text.toUtf8());
}

TEST(ScanLog, AFolderThatIsGoneOrCannotBeWrittenSaysSoAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath("deleted");
    const QString message = writeScanLog(gone, QDateTime::currentDateTime(), QStringLiteral("x"));
    EXPECT_TRUE(message.contains(QStringLiteral("不存在"))) << message.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Not even root may create files in sysfs.
    const QString refused
        = writeScanLog(QStringLiteral("/sys"), QDateTime::currentDateTime(), QStringLiteral("x"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("扫描日志无法写入文件夹 /sys:"))) << refused.toStdString();
    EXPECT_TRUE(QDir(QStringLiteral("/sys")).entryList({ QStringLiteral("scan-*") }).isEmpty());
}
