#include "launchfixture.h"
#include "page/terminalpage/serial.h"
#include "tools/findserialport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>

class SerialPanelTest : public LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        panel = std::make_unique<SeriallWindow>();
        panel->show();
        ports = panel->findChild<QComboBox*>("serialPorts");
        rates = panel->findChild<QComboBox*>("baudRates");
        ASSERT_TRUE(ports && rates);
    }
    void TearDown() override
    {
        panel.reset();
        LaunchTest::TearDown();
    }

    QStringList items(QComboBox* menu) const
    {
        QStringList texts;
        for (int i = 0; i < menu->count(); ++i) {
            texts.append(menu->itemText(i));
        }
        return texts;
    }
    // Picks an entry as the user does, with the keyboard.
    void choose(QComboBox* menu, const QString& text)
    {
        menu->setFocus();
        while (menu->currentText() != text && menu->currentIndex() < menu->count() - 1) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        ASSERT_EQ(menu->currentText(), text);
    }
    void click(const char* name) { QTest::mouseClick(panel->findChild<QPushButton*>(name), Qt::LeftButton); }
    QStringList startedSerial() const
    {
        const QList<QStringList> commands = started();
        return commands.isEmpty() ? QStringList() : commands.last().mid(1, 4);
    }

    std::unique_ptr<SeriallWindow> panel;
    QComboBox* ports = nullptr;
    QComboBox* rates = nullptr;
};

TEST_F(SerialPanelTest, ListsThePortsWithNoneChosenAndOffersTheBaudRatesAt9600)
{
    EXPECT_EQ(terminal->serialPorts, findSerialPort());
    EXPECT_EQ(items(ports), terminal->serialPorts);
    EXPECT_EQ(ports->currentIndex(), -1);
    EXPECT_EQ(items(rates),
        (QStringList { "75", "110", "130", "150", "300", "600", "1200", "1800", "2400", "4800", "7200",
            "9600", "14400", "19200", "38400", "57600", "115200", "128000" }));
    EXPECT_EQ(rates->currentText(), "9600");
}

TEST_F(SerialPanelTest, StartWithoutAPortAsksForOne)
{
    click("serialStart");
    EXPECT_EQ(errors, QStringList { "请选择串口设备." });
    EXPECT_EQ(started(), QList<QStringList>());
}

// A port plugged in shows up after "刷新"; the choice then survives a refresh that no longer lists it.
TEST_F(SerialPanelTest, ChosenPortAndRateReachTheClientAndSurviveARefresh)
{
    terminal->serialPorts = QStringList { "COM1", "COM3" };
    terminal->update({ "serial" });
    EXPECT_EQ(items(ports), (QStringList { "COM1", "COM3" }));
    choose(ports, "COM3");
    EXPECT_EQ(terminal->serialPort, "COM3");

    click("serialStart");
    ASSERT_TRUE(waitUntil([this] { return started().size() == 1; }));
    EXPECT_EQ(startedSerial(), (QStringList { "-serial", "COM3", "-sercfg", "9600,8,n,1,n" }));

    choose(rates, "128000");
    click("serialRefresh");
    EXPECT_EQ(items(ports), findSerialPort());
    EXPECT_EQ(terminal->serialPort, "COM3");
    EXPECT_EQ(rates->currentText(), "128000");
    click("serialStart");
    ASSERT_TRUE(waitUntil([this] { return started().size() == 2; }));
    EXPECT_EQ(startedSerial(), (QStringList { "-serial", "COM3", "-sercfg", "128000,8,n,1,n" }));
    EXPECT_EQ(errors, QStringList());
}
