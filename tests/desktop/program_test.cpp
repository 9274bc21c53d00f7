// The program itself, started as a user starts it: its command line and its one instance.
#include "testutil.h"
#include "tools/platform/platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : { "work", "run", "state" }) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(sub)));
        }
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
    }

    QString path(const char* sub) const { return QDir(dir.path()).filePath(QString::fromLatin1(sub)); }

    std::unique_ptr<QProcess> start(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(path("work"));
        process->start(QStringLiteral(VARNEK_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    QTemporaryDir dir;
    QProcessEnvironment environment;
};

// --help and --version answer on a machine without any display, and open nothing.
TEST_F(ProgramTest, HelpAndVersionAnswerWithoutADisplay)
{
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        environment.remove(QString::fromLatin1(name));
    }
    // Standard output is text: its lines end in "\r\n" on Windows.
    const QByteArray lineEnd = hostOs == Os::Windows ? "\r\n" : "\n";
    const struct {
        QStringList arguments;
        QByteArray out;
    } cases[] = {
        { { QStringLiteral("--version") }, "Varnek " VARNEK_VERSION_TEXT + lineEnd },
        { { QStringLiteral("--help") }, "用法: varnek [选项]" + lineEnd + "Varnek：" },
    };
    for (const auto& c : cases) {
        auto program = start(c.arguments);
        ASSERT_TRUE(program->waitForFinished(10000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_TRUE(program->readAllStandardOutput().contains(c.out));
    }
    EXPECT_FALSE(QDir(path("work")).exists(QStringLiteral("database"))) << "the program started";
}

TEST_F(ProgramTest, UnknownArgumentIsRefusedBeforeAnythingStarts)
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto program = start({ QStringLiteral("--frobnicate") });
    ASSERT_TRUE(program->waitForFinished(10000));
    EXPECT_EQ(program->exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(program->readAllStandardError()).contains(QStringLiteral("--frobnicate")));
    EXPECT_FALSE(QDir(path("work")).exists(QStringLiteral("database")));
}

// Two starts at the same moment: one runs the program, the other hands over to it and ends.
TEST_F(ProgramTest, TwoStartsAtOnceGiveOneProgram)
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto a = start({});
    auto b = start({});
    QProcess* ended = nullptr;
    ASSERT_TRUE(waitUntil(
        [&]() {
            ended = a->state() == QProcess::NotRunning ? a.get()
                : b->state() == QProcess::NotRunning   ? b.get()
                                                       : nullptr;
            return ended != nullptr;
        },
        15000));
    QProcess* running = ended == a.get() ? b.get() : a.get();
    EXPECT_EQ(ended->exitCode(), 0);
    // The survivor keeps running: it is the one program.
    EXPECT_FALSE(running->waitForFinished(1000));
    EXPECT_EQ(running->state(), QProcess::Running);
    // A third start later hands over too.
    auto c = start({});
    ASSERT_TRUE(c->waitForFinished(10000));
    EXPECT_EQ(c->exitCode(), 0);
    running->terminate();
    // On Windows the request is a close of its windows, which the offscreen platform has none of.
    if (!running->waitForFinished(5000)) {
        running->kill();
        running->waitForFinished(5000);
    }

    // In the state folder on Linux, in the working directory's log folder on Windows.
    const QString logFolder = hostOs == Os::Windows ? QDir(path("work")).filePath(QStringLiteral("log"))
                                                    : QDir(path("state")).filePath(QStringLiteral("varnek"));
    QFile log(QDir(logFolder).filePath(QStringLiteral("varnek.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("handed over to the running program"), 2);
}

} // namespace
