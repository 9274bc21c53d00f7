// The scanner's panel on the detection tab, with the output window.

#include "page/networktest.h"
#include "page/networktestpage/output.h"
#include "page/networktestpage/scan.h"
#include "scanfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

TEST(ScanSlider, TwentyEqualStepsFromOneTo300)
{
    EXPECT_DOUBLE_EQ(scanSliderValue(0), 1);
    EXPECT_DOUBLE_EQ(scanSliderValue(1), 15.95);
    EXPECT_DOUBLE_EQ(scanSliderValue(2), 30.9);
    EXPECT_DOUBLE_EQ(scanSliderValue(20), 300);
    EXPECT_EQ(scanSliderStop(100), 7);
    EXPECT_EQ(scanSliderStop(15.95), 1);
    EXPECT_EQ(scanProgressText(1200, 2794, 8), "1200/2794  剩余约8秒");
    EXPECT_EQ(scanProgressText(0, 720896, 2405), "0/720896  剩余约40分05秒");
}

TEST_F(ScanTest, PanelMethodsRateAndFields)
{
    auto page = std::make_unique<NetWorkTest>();
    auto* ping = page->findChild<QCheckBox*>("scanPingBox");
    auto* common = page->findChild<QCheckBox*>("scanCommonBox");
    auto* custom = page->findChild<QCheckBox*>("scanCustomBox");
    auto* ports = page->findChild<QLineEdit*>("scanPortsField");
    auto* rateBox = page->findChild<QCheckBox*>("scanRateBox");
    auto* slider = page->findChild<QSlider*>("scanRateSlider");
    auto* label = page->findChild<QLabel*>("scanRateLabel");
    ASSERT_TRUE(ping && common && custom && ports && rateBox && slider && label);

    // The methods exclude each other; unticking leaves none.
    ping->click();
    common->click();
    EXPECT_FALSE(controller->scanPing);
    EXPECT_TRUE(controller->scanCommonPorts);
    EXPECT_FALSE(ping->isChecked());
    EXPECT_FALSE(ports->isEnabled());
    custom->click();
    EXPECT_TRUE(controller->scanCustomPorts && !controller->scanCommonPorts && ports->isEnabled());
    custom->click();
    EXPECT_FALSE(controller->scanPing || controller->scanCommonPorts || controller->scanCustomPorts);
    EXPECT_FALSE(ports->isEnabled());

    // Digits, commas and dashes only.
    custom->click();
    QTest::keyClicks(ports, "80a, 8-9;x");
    EXPECT_EQ(ports->text(), "80,8-9");

    // The rate moves only while ticked, by whole stops, and goes back to 100 when unticked.
    EXPECT_EQ(label->text(), "100");
    EXPECT_FALSE(slider->isEnabled());
    rateBox->click();
    EXPECT_TRUE(slider->isEnabled());
    slider->setValue(1650);
    EXPECT_DOUBLE_EQ(controller->scanRate, 15.95);
    EXPECT_EQ(label->text(), "16");
    slider->setValue(slider->maximum());
    EXPECT_EQ(label->text(), "300");
    rateBox->click();
    EXPECT_DOUBLE_EQ(controller->scanRate, 100);
    EXPECT_EQ(label->text(), "100");
    EXPECT_FALSE(slider->isEnabled());
}

TEST_F(ScanTest, PanelRangeScanShowsProgressAndFindings)
{
    auto server = listenOn("127.0.0.2");
    ASSERT_TRUE(server);
    const QString port = QString::number(server->serverPort());
    auto page = std::make_unique<NetWorkTest>();
    page->show();
    auto* output = page->findChild<OutPutWindow*>();
    auto* start = page->findChild<QPushButton*>("scanStartButton");
    auto* progress = page->findChild<QWidget*>("scanProgressRow");
    ASSERT_TRUE(output && start && progress);
    EXPECT_FALSE(progress->isVisible());

    page->findChild<QCheckBox*>("scanCustomBox")->click();
    page->findChild<QLineEdit*>("scanPortsField")->setText(port);
    page->findChild<QLineEdit*>("scanStartField")->setText("127.0.0.1");
    page->findChild<QLineEdit*>("scanEndField")->setText("127.0.0.3");
    start->click();
    EXPECT_FALSE(start->isEnabled());
    // Shown once the worker has its order.
    ASSERT_TRUE(waitUntil([&] { return progress->isVisible(); }));
    EXPECT_EQ(page->findChild<QProgressBar*>("scanProgress")->maximum(), 3);
    ASSERT_TRUE(waitUntil([&] { return output->shownText().contains("扫描完成"); }, 15000));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(output->shownText().contains("127.0.0.2  地址上的  " + port + "  端口开放"))
        << output->shownText();
    EXPECT_TRUE(output->shownText().startsWith("\n开始扫描......\n")) << output->shownText();
}

TEST_F(ScanTest, PanelRefusalsAndItsWorkerEndsWithIt)
{
    auto page = std::make_unique<NetWorkTest>();
    auto* start = page->findChild<QPushButton*>("scanStartButton");
    start->click();
    EXPECT_EQ(errors, QStringList { "请选择扫描方式!" });

    page->findChild<QCheckBox*>("scanCommonBox")->click();
    page->findChild<QLineEdit*>("scanStartField")->setText("127.0.0.1");
    page->findChild<QLineEdit*>("scanEndField")->setText("127.0.0.200");
    page->findChild<QCheckBox*>("scanRateBox")->click();
    page->findChild<QSlider*>("scanRateSlider")->setValue(100);
    start->click();
    ASSERT_TRUE(waitUntil([&] { return controller->outputText().contains("开始扫描"); }));
    QPointer<ScanWorker> worker = controller->scanWorker();
    ASSERT_TRUE(worker);
    page.reset();
    EXPECT_TRUE(worker.isNull());
}
