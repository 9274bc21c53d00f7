#include "tools/scanlog.h"
#include "unwritable.h"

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

TEST(ScanLog, AFolderThatIsGoneOrIsAFileSaysSoAndLeavesNothing)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("a-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& folder : { dir.filePath("deleted"), plain.fileName() }) {
        const QString message = writeScanLog(folder, QDateTime::currentDateTime(), QStringLiteral("x"));
        EXPECT_EQ(message, QStringLiteral("扫描日志文件夹 %1 不存在").arg(QDir::toNativeSeparators(folder)));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "a-file" });
}

TEST(ScanLog, AFolderThatCannotBeWrittenSaysSoAndLeavesNothing)
{
#ifdef Q_OS_WIN
    QTemporaryDir dir;
    const LockedFolder locked(dir.filePath("locked"));
    if (!locked.refusesWrites()) {
        GTEST_SKIP() << LockedFolder::whyNotRefused().toStdString();
    }
    const QString folder = locked.path();
#else
    // Not even root may create files in sysfs.
    const QString folder = QStringLiteral("/sys");
#endif
    const QString refused = writeScanLog(folder, QDateTime::currentDateTime(), QStringLiteral("x"));
    EXPECT_TRUE(refused.startsWith(
        QStringLiteral("扫描日志无法写入文件夹 %1:").arg(QDir::toNativeSeparators(folder))))
        << refused.toStdString();
    EXPECT_TRUE(
        QDir(folder).entryList({ QStringLiteral("scan-*") }, QDir::AllEntries | QDir::Hidden).isEmpty());
}
