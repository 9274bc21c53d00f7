#include "programstate.h"
#include "testutil.h"
#include "tools/desktop/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>
#include <future>

namespace {

class SingleInstanceTest : public VarnekTest {
protected:
    QString socketPath() const { return QDir(dir.path()).filePath(QStringLiteral("varnek.socket")); }
    QString lockPath() const { return QDir(dir.path()).filePath(QStringLiteral("varnek.lock")); }

    // A later start, on a thread of its own so that this thread's event loop can answer it.
    SingleInstance::Role laterStart()
    {
        auto later = std::async(std::launch::async, [this]() {
            SingleInstance second(socketPath(), lockPath());
            return second.claim();
        });
        EXPECT_TRUE(waitUntil(
            [&later]() { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return later.get();
    }

    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, LaterStartHandsOverAndTheFirstIsAskedForItsWindow)
{
    SingleInstance first(socketPath(), lockPath());
    ASSERT_EQ(first.claim(), SingleInstance::Role::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    EXPECT_EQ(laterStart(), SingleInstance::Role::HandedOver);
    EXPECT_EQ(asked.count(), 1);
    // Only the user may reach the socket; no lock file is left once the start is over.
    EXPECT_EQ(QFileInfo(socketPath()).permissions()
            & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
        QFileDevice::Permissions());
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    // A second hand-over is served as well.
    EXPECT_EQ(laterStart(), SingleInstance::Role::HandedOver);
    EXPECT_EQ(asked.count(), 2);
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedProgramIsTakenOver)
{
#ifdef _WIN32
    GTEST_SKIP() << "a stale socket file is a Unix socket's; a Windows pipe goes with its process";
#else
    // A socket file nobody listens on any more: bound, then the process "died" without removing it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = socketPath().toLocal8Bit();
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(socketPath()));

    SingleInstance first(socketPath(), lockPath());
    EXPECT_EQ(first.claim(), SingleInstance::Role::First);
    EXPECT_EQ(laterStart(), SingleInstance::Role::HandedOver);
#endif
}

TEST_F(SingleInstanceTest, AMessageOtherThanTheHandOverIsIgnored)
{
    SingleInstance first(socketPath(), lockPath());
    ASSERT_EQ(first.claim(), SingleInstance::Role::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    QLocalSocket other;
    other.connectToServer(socketPath());
    ASSERT_TRUE(other.waitForConnected(1000));
    other.write(QByteArray(200, 'x'));
    other.flush();
    EXPECT_TRUE(waitUntil([&other]() { return other.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(asked.count(), 0);
}

TEST_F(SingleInstanceTest, NoPrivatePlaceRunsWithoutTheGuard)
{
    SingleInstance alone { QString(), QString() };
    EXPECT_EQ(alone.claim(), SingleInstance::Role::Alone);
}

TEST(InstancePlace, LinuxPlaceIsInTheRuntimeFolderAndWindowsNameIsTheUsers)
{
    const InstancePlace linux = instancePlace(Os::Linux);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_EQ(linux.serverName, QDir(runtime).filePath(QStringLiteral("varnek.socket")));
    EXPECT_EQ(linux.lockPath, QDir(runtime).filePath(QStringLiteral("varnek.lock")));
    const InstancePlace windows = instancePlace(Os::Windows);
    EXPECT_TRUE(windows.serverName.startsWith(QStringLiteral("varnek-")));
    EXPECT_FALSE(windows.serverName.contains(u'/'));
    EXPECT_EQ(windows.serverName, instancePlace(Os::Windows).serverName);
}

} // namespace
