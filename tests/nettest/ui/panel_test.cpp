// The ping panel with the output window.

#include "fakes.h"
#include "page/networktest.h"
#include "page/networktestpage/output.h"
#include "page/networktestpage/ping.h"
#include "pingfixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST_F(PingTest, PanelFlagsFieldsAndButtons)
{
    FakePrograms fakes;
    controller->setPingOs(Os::Windows);
    auto page = std::make_unique<NetWorkTest>();
    auto* count = page->findChild<QLineEdit*>("countField");
    auto* source = page->findChild<QLineEdit*>("sourceField");
    auto* loop = page->findChild<QCheckBox*>("loopBox");
    auto* sourceBox = page->findChild<QCheckBox*>("sourceBox");
    auto* startButton = page->findChild<QPushButton*>("startButton");
    auto* output = page->findChild<OutPutWindow*>();
    ASSERT_TRUE(count && source && loop && sourceBox && startButton && output);
    EXPECT_EQ(output->shownText(),
        "\n\n    常用端口列表: 21,22,23,80,443,1080,1433,1521,3306,3389,8080\n"
        "    自定义端口使用半角' , '分割,连续端口使用' - ',支持混用,例:21,22,80,100-200\n"
        "    默认每秒100线程\n"
        "    多线程时内存占用较大,慎用大范围扫描");

    // The ping panel stands in the left column, the output window in the right one.
    page->resize(1280, 640);
    page->show();
    auto* ping = page->findChild<PingWindow*>();
    ASSERT_TRUE(ping);
    EXPECT_LT(ping->mapTo(page.get(), QPoint(0, 0)).x(), 640);
    EXPECT_GE(output->mapTo(page.get(), QPoint(0, 0)).x(), 640);

    // Only digits and dots, five at most; the source field is closed until its box is ticked.
    QTest::keyClicks(count, "1a.2345");
    EXPECT_EQ(count->text(), "1.234");
    EXPECT_FALSE(source->isEnabled());
    sourceBox->click();
    EXPECT_TRUE(controller->pingSetSource);
    EXPECT_TRUE(source->isEnabled());
    QTest::keyClicks(source, "127.0.0.1x");
    EXPECT_EQ(source->text(), "127.0.0.1");

    // "-t" empties and closes the count.
    loop->click();
    EXPECT_TRUE(controller->pingLoop);
    EXPECT_TRUE(count->text().isEmpty());
    EXPECT_FALSE(count->isEnabled());

    // Start with a target: the button is closed while the ping runs, the window follows the output.
    page->findChild<QLineEdit*>("targetField")->setText("127.0.0.1");
    startButton->click();
    EXPECT_FALSE(startButton->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return output->shownText().contains("来自 127.0.0.1"); }));
    EXPECT_EQ(fakes.calls("ping"), (QList<QStringList> { { "127.0.0.1", "-t", "-S", "127.0.0.1" } }));
    page->findChild<QPushButton*>("stopButton")->click();
    EXPECT_TRUE(startButton->isEnabled());
    EXPECT_TRUE(output->shownText().endsWith("进程结束成功."));
    // What came in pieces reads as the whole text.
    EXPECT_EQ(output->shownText(), QString(controller->outputText()).remove(u'\r'));

    // A new start replaces the output.
    fakes.setOutput("ping", gbk("来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n"));
    loop->click();
    startButton->click();
    ASSERT_TRUE(waitUntil([&] { return startButton->isEnabled(); }));
    EXPECT_EQ(
        output->shownText(), "开始时间： " + start + "来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\n");

    // A second page shares the controller and shows the same state.
    NetWorkTest again;
    EXPECT_EQ(Registry::find<NetworktestController>(NetworktestController::tag), controller);
    EXPECT_TRUE(again.findChild<QCheckBox*>("sourceBox")->isChecked());
    EXPECT_EQ(again.findChild<OutPutWindow*>()->shownText(), output->shownText());
}
