#include "tools/desktop/logfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The log never holds more than three files of about a megabyte: the newest lines in varnek.log, the
// ones before in .1 and .2, the oldest gone.
TEST(LogFile, RotatesAtAMegabyteKeepingThreeFiles)
{
    QTemporaryDir dir;
    LogFile log(dir.filePath(QStringLiteral("varnek.log")));
    const QByteArray line(1023, 'x');
    for (int i = 0; i < 4 * 1024; ++i) {
        log.write(QByteArray::number(i).rightJustified(6, '0') + line.left(1017));
    }
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files,
        (QStringList {
            QStringLiteral("varnek.log"), QStringLiteral("varnek.log.1"), QStringLiteral("varnek.log.2") }));
    for (const QString& name : files) {
        EXPECT_LE(QFileInfo(dir.filePath(name)).size(), LogFile::maxBytes) << name.toStdString();
    }
    QFile newest(dir.filePath(QStringLiteral("varnek.log")));
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    EXPECT_TRUE(newest.readAll().trimmed().endsWith(QByteArray("004095") + line.left(1017)));
    QFile oldest(dir.filePath(QStringLiteral("varnek.log.2")));
    ASSERT_TRUE(oldest.open(QIODevice::ReadOnly));
    EXPECT_TRUE(oldest.readLine().startsWith("001024")) << "the first megabyte is gone";
    if (hostOs == Os::Linux) {
        // The working directory's log folder on Windows is the user's as that folder is; no rights are set.
        EXPECT_EQ(QFileInfo(newest).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFileDevice::Permissions());
    }
}

TEST(LogFile, FolderFollowsTheStateHomeOnLinuxAndTheWorkingDirectoryOnWindows)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(logDirectory(Os::Linux, QStringLiteral("/work")), QStringLiteral("/somewhere/state/varnek"));
    // A relative one is ignored, as the base directory rules say; so is none.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(logDirectory(Os::Linux, QStringLiteral("/work")),
        QDir::homePath() + QStringLiteral("/.local/state/varnek"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(logDirectory(Os::Linux, QStringLiteral("/work")),
        QDir::homePath() + QStringLiteral("/.local/state/varnek"));
    EXPECT_EQ(logDirectory(Os::Windows, QStringLiteral("C:/Varnek")), QStringLiteral("C:/Varnek/log"));
    if (!saved.isNull()) {
        qputenv("XDG_STATE_HOME", saved);
    }
}

} // namespace
