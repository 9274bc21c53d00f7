// "扫描结果" and "Ping图表" beside the output window: built when first chosen, filled by a scan and a
// ping run, exported as CSV.

#include "fakes.h"
#include "page/networktest.h"
#include "page/networktestpage/output.h"
#include "page/networktestpage/pinggraph.h"
#include "page/networktestpage/scanresults.h"
#include "pingfixture.h"
#include "resultsfixture.h"
#include "scanfixture.h"
#include "theme/themedata.h"
#include "tools/controllers/scanresults.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST_F(ScanTest, ResultsTableFilledByAScanSortedAndExported)
{
    auto server = listenOn("127.0.0.2");
    ASSERT_TRUE(server);
    const QString port = QString::number(server->serverPort());
    fakeDetails(*controller, { { "127.0.0.2", "two.test" } });
    auto page = std::make_unique<NetWorkTest>();
    page->show();
    auto* output = page->findChild<OutPutWindow*>();
    ASSERT_TRUE(output);
    // Not built before it is first chosen.
    EXPECT_EQ(output->results(), nullptr);
    EXPECT_EQ(output->pingGraph(), nullptr);
    EXPECT_EQ(page->findChild<QTableView*>("resultsTable"), nullptr);

    page->findChild<QCheckBox*>("scanCustomBox")->click();
    page->findChild<QLineEdit*>("scanPortsField")->setText(port + "," + closedPort());
    page->findChild<QLineEdit*>("scanStartField")->setText("127.0.0.1");
    page->findChild<QLineEdit*>("scanEndField")->setText("127.0.0.3");
    page->findChild<QPushButton*>("scanStartButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !controller->scanRunning; }, 15000));

    page->findChild<QAbstractButton*>("resultsHeading")->click();
    ScanResultsWindow* results = output->results();
    ASSERT_TRUE(results && results->isVisible());
    EXPECT_FALSE(output->findChild<QPlainTextEdit*>("outputText")->isVisible());
    ScanResultsModel* model = results->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), "127.0.0.2");
    EXPECT_EQ(model->index(0, 1).data().toString(), port);
    ASSERT_TRUE(waitUntil([&] { return model->index(0, 3).data().toString() == "two.test"; }));

    // Sorted by a click on a heading.
    controller->addScanFinds({ portFind("127.0.0.1", "1", 0), pingFind("127.0.0.9", 0, false) });
    auto* table = results->findChild<QTableView*>("resultsTable");
    table->horizontalHeader()->sectionClicked(1);
    table->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(model->index(0, 1).data().toString(), "");
    EXPECT_EQ(model->index(1, 1).data().toString(), "1");
    results->findChild<QCheckBox*>("onlineOnlyBox")->click();
    EXPECT_EQ(model->rowCount(), 2);

    // Exported as it is shown; a folder that cannot be written to says so and leaves nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath("finds.csv");
    results->setFileChooser([&](QWidget*, const QString& suggested) {
        EXPECT_TRUE(QRegularExpression("^扫描结果-\\d{8}-\\d{6}\\.csv$").match(suggested).hasMatch())
            << suggested.toStdString();
        return path;
    });
    results->findChild<QPushButton*>("exportResultsButton")->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.sliced(3)).split("\r\n");
    ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
    EXPECT_EQ(lines[0], "地址,端口,延迟(ms),主机名,MAC,厂商,发现时间");
    EXPECT_TRUE(lines[1].startsWith("127.0.0.1,1,0,"));
    EXPECT_TRUE(lines[2].startsWith("127.0.0.2," + port + ",")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(",two.test,"));
    EXPECT_TRUE(errors.isEmpty());

    const QString blocked = dir.filePath("missing/finds.csv");
    results->setFileChooser([&](QWidget*, const QString&) { return blocked; });
    results->exportFinds();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("导出文件出错,无法写入 " + QDir::toNativeSeparators(blocked)))
        << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(blocked));

    // The output window is as it was.
    page->findChild<QAbstractButton*>("outputHeading")->click();
    EXPECT_TRUE(output->shownText().contains("127.0.0.2  地址上的  " + port + "  端口开放"));
}

TEST_F(PingTest, GraphFollowsTheRunAndExportsIt)
{
    FakePrograms fakes;
    controller->setPingOs(Os::Windows);
    fakes.setOutput("ping",
        gbk("正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n来自 127.0.0.1 的回复: 字节=32 时间=5ms TTL=128\r\n"
            "请求超时。\r\n来自 127.0.0.1 的回复: 字节=32 时间=9ms TTL=128\r\n"));
    auto page = std::make_unique<NetWorkTest>();
    page->resize(1280, 720);
    page->show();
    auto* output = page->findChild<OutPutWindow*>();
    page->findChild<QAbstractButton*>("pingGraphHeading")->click();
    PingGraphWindow* graph = output->pingGraph();
    ASSERT_TRUE(graph && graph->isVisible());
    EXPECT_EQ(graph->statisticsText(), "最小 -  平均 -  最大 -  丢失 -  抖动 -");
    EXPECT_EQ(pingStatisticsText(controller->pingSeries()), graph->statisticsText());

    page->findChild<QLineEdit*>("targetField")->setText("127.0.0.1");
    page->findChild<QPushButton*>("startButton")->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(graph->statisticsText(), "最小 5ms  平均 7ms  最大 9ms  丢失 1/3 (33.3%)  抖动 4ms");
    // Drawn: the curve in the primary colour and a mark for the lost reply.
    const QImage picture = graph->findChild<PingGraph*>()->grab().toImage();
    bool curve = false;
    bool lost = false;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            curve = curve || picture.pixel(x, y) == themeColors().primary.rgb();
            lost = lost || picture.pixel(x, y) == cardOtherColor;
        }
    }
    EXPECT_TRUE(curve);
    EXPECT_TRUE(lost);

    QTemporaryDir dir;
    graph->setFileChooser([&](QWidget*, const QString&) { return dir.filePath("ping.csv"); });
    graph->findChild<QPushButton*>("exportPingButton")->click();
    QFile file(dir.filePath("ping.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count("\r\n"), 4);
}
