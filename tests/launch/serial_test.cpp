#include "testutil.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/findserialport.h"
#include "tools/registry.h"

#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

// The ports of this machine (its /dev/ttyS* lines, or none at all): every name is a device that
// exists, listed once, and a second listing gives the same.
TEST(SerialPorts, ListsThisMachinesPortsOnce)
{
    const QStringList ports = findSerialPort();
    for (const QString& port : ports) {
        EXPECT_TRUE(QFileInfo::exists(port)) << port.toStdString();
    }
    EXPECT_EQ(QSet<QString>(ports.begin(), ports.end()).size(), ports.size());
    EXPECT_EQ(findSerialPort(), ports);
}

TEST(SerialPorts, RefreshReplacesTheListKeepsTheChoiceAndRebuildsThePanel)
{
    auto* terminal = Registry::put<TerminalController>(TerminalController::tag);
    EXPECT_EQ(terminal->baudRate, "9600");
    EXPECT_EQ(terminal->serialPort, "");
    terminal->serialPorts = { "gone" };
    terminal->serialPort = "COM9";
    QSignalSpy updates(terminal, &Controller::updated);

    terminal->updataSerial();

    EXPECT_EQ(terminal->serialPorts, findSerialPort());
    EXPECT_EQ(terminal->serialPort, "COM9");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().first().toStringList(), QStringList { "serial" });
}
