#include "scanfixture.h"
#include "tools/controllers/configcontroller.h"

#include <QTemporaryDir>

// With a scan log folder set, a scan that ends and one that is stopped each leave their output and
// finds there; a folder that is gone says so once, and the scan is over as it would be without it.
TEST_F(ScanTest, ScansLeaveTheirLogInTheChosenFolder)
{
    auto* config = Registry::put<ConfigController>(ConfigController::tag);
    QTemporaryDir logs;
    config->configData.insert(ConfigController::scanLogPathKey, logs.path());
    auto listener = listenOn("127.0.0.2");
    ASSERT_TRUE(listener);
    controller->scanCustomPorts = true;
    ASSERT_TRUE(
        controller->startScan(Context(), "127.0.0.1", "127.0.0.3", QString::number(listener->serverPort())));
    ASSERT_TRUE(waitForText(scanDoneText));
    QDir folder(logs.path());
    ASSERT_TRUE(waitUntil([&] { return folder.entryList({ "scan-*.txt" }).size() == 1; }));
    const QStringList csv = folder.entryList({ "scan-*.csv" });
    ASSERT_EQ(csv.size(), 1);
    {
        // Closed before the folder is removed below: Windows removes no file that is open.
        QFile finds(folder.filePath(csv[0]));
        ASSERT_TRUE(finds.open(QIODevice::ReadOnly));
        EXPECT_TRUE(finds.readAll().contains("127.0.0.2," + QByteArray::number(listener->serverPort())));
        QFile text(folder.filePath(folder.entryList({ "scan-*.txt" })[0]));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(text.readAll()), controller->outputText());
    }
    // Stopping afterwards writes nothing more for the scan that ended.
    controller->stopScan();
    EXPECT_EQ(folder.entryList({ "scan-*.txt" }).size(), 1);
    EXPECT_TRUE(errors.isEmpty());

    // The folder goes during the next scan, which is stopped: one message, no files elsewhere.
    controller->scanCommonPorts = true;
    controller->scanCustomPorts = false;
    controller->scanRate = 1;
    ASSERT_TRUE(controller->startScan(Context(), "127.0.0.1", "127.0.0.250", QString()));
    ASSERT_TRUE(waitForText(scanStartedText));
    ASSERT_TRUE(logs.remove());
    controller->stopScan();
    controller->stopScan();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("扫描日志"))) << errors[0];
    EXPECT_FALSE(controller->scanRunning);
}
