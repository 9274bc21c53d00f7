// The scan's finds as data: their CSV, the results table's model, the host details behind it (names,
// neighbour table, vendors), and the output window's marks.

#include "programstate.h"
#include "resultsfixture.h"
#include "testutil.h"
#include "tools/controllers/scanresults.h"
#include "tools/csvfile.h"
#include "tools/ouitable.h"
#include "tools/registry.h"
#include "unwritable.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

QStringList column(const ScanResultsModel& model, ScanColumn which)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        cells << model.index(row, int(which)).data().toString();
    }
    return cells;
}

} // namespace

TEST(ScanCsv, FieldsBomHeaderAndRows)
{
    struct Case {
        QString field, written;
    } cases[] = {
        { "plain", "plain" },
        { "", "" },
        { "a,b", "\"a,b\"" },
        { "say \"hi\"", "\"say \"\"hi\"\"\"" },
        { "two\nlines", "\"two\nlines\"" },
        { "华为", "华为" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(csvField(c.field), c.written) << c.field.toStdString();
    }

    HostDetailsMap details;
    details.insert("127.0.0.1", { "localhost", "00-22-72-01-02-03", "American Micro-Fuel Device Corp." });
    const QByteArray csv = scanFindsCsv(
        { portFind("127.0.0.1", "22", 3, 5), pingFind("127.0.0.2", 1), pingFind("127.0.0.3", 0, false) },
        details);
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(text(csv.sliced(3)),
        "地址,端口,延迟(ms),主机名,MAC,厂商,发现时间\r\n"
        "127.0.0.1,22,3,localhost,00-22-72-01-02-03,American Micro-Fuel Device Corp.,2026-01-01 09:00:05\r\n"
        "127.0.0.2,,1,,,,2026-01-01 09:00:00\r\n"
        "127.0.0.3,,,,,,2026-01-01 09:00:00\r\n");
}

TEST(ScanCsv, WrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("finds.csv");
    ASSERT_EQ(writeFileAtomically(path, "old"), std::nullopt);
    ASSERT_EQ(writeFileAtomically(path, "new"), std::nullopt);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "finds.csv" });

    QFile plain(dir.filePath("a-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QStringList unwritable { dir.filePath("missing/finds.csv"), dir.filePath("a-file/finds.csv") };
    // Root writes into any folder (and Wine keeps no folder's access list); everyone else is refused
    // by one without write rights.
    const LockedFolder locked(dir.filePath("locked"));
    if (locked.refusesWrites()) {
        unwritable << locked.path() + "/finds.csv";
    }
    for (const QString& target : unwritable) {
        const std::optional<QString> error = writeFileAtomically(target, "x");
        ASSERT_TRUE(error.has_value()) << target.toStdString();
        EXPECT_FALSE(error->isEmpty());
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST(ScanFinds, OutputMarksTellWhatWasAppended)
{
    NetworktestController controller;
    const OutputMark help = controller.outputMark();
    EXPECT_EQ(controller.outputSince(help), QStringView());
    controller.appendOutput(u"\nmore");
    EXPECT_EQ(controller.outputSince(help), u"\nmore");
    // A replaced text of the same length and the same ends is still a new text.
    controller.replaceOutput(controller.outputText());
    EXPECT_EQ(controller.outputSince(help), std::nullopt);
    EXPECT_EQ(controller.outputSince(controller.outputMark()), QStringView());
}

TEST(ScanFinds, MethodsExcludeEachOther)
{
    using Method = NetworktestController::ScanMethod;
    NetworktestController controller;
    controller.tickScanMethod(Method::Ping, true);
    controller.tickScanMethod(Method::CustomPorts, true);
    EXPECT_FALSE(controller.scanPing || controller.scanCommonPorts);
    EXPECT_TRUE(controller.scanCustomPorts);
    controller.tickScanMethod(Method::CustomPorts, false);
    EXPECT_FALSE(controller.scanPing || controller.scanCommonPorts || controller.scanCustomPorts);
}

class ResultsTest : public VarnekTest {
protected:
    void SetUp() override { controller = Registry::put<NetworktestController>(NetworktestController::tag); }
    NetworktestController* controller = nullptr;
};

TEST_F(ResultsTest, ModelSortsByEveryColumnAndFiltersOnline)
{
    fakeDetails(*controller, { { "10.0.0.2", "beta" }, { "127.0.0.9", "alpha" } });
    ScanResultsModel model(*controller);
    controller->addScanFinds({ pingFind("127.0.0.9", 5, true, 1), pingFind("10.0.0.2", 1, true, 2),
        pingFind("127.0.0.10", 0, false, 3), pingFind("9.0.0.1", 2, true, 4) });
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "延迟(ms)");
    // Unsorted: as they came.
    EXPECT_EQ(column(model, ScanColumn::Address),
        QStringList({ "127.0.0.9", "10.0.0.2", "127.0.0.10", "9.0.0.1" }));

    struct Case {
        ScanColumn column;
        Qt::SortOrder order;
        QStringList addresses;
    } cases[] = {
        // Addresses as numbers, not as text.
        { ScanColumn::Address, Qt::AscendingOrder, { "9.0.0.1", "10.0.0.2", "127.0.0.9", "127.0.0.10" } },
        { ScanColumn::Address, Qt::DescendingOrder, { "127.0.0.10", "127.0.0.9", "10.0.0.2", "9.0.0.1" } },
        // Hosts without a time come last.
        { ScanColumn::Latency, Qt::AscendingOrder, { "10.0.0.2", "9.0.0.1", "127.0.0.9", "127.0.0.10" } },
        { ScanColumn::Found, Qt::DescendingOrder, { "9.0.0.1", "127.0.0.10", "10.0.0.2", "127.0.0.9" } },
        // Equal cells keep the order they came in.
        { ScanColumn::Port, Qt::DescendingOrder, { "127.0.0.9", "10.0.0.2", "127.0.0.10", "9.0.0.1" } },
    };
    for (const Case& c : cases) {
        model.sort(int(c.column), c.order);
        EXPECT_EQ(column(model, ScanColumn::Address), c.addresses) << int(c.column);
    }

    // Names arrive later; a table sorted by name follows them.
    ASSERT_TRUE(waitUntil([&] { return controller->scanDetails().namesPending() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return column(model, ScanColumn::HostName).contains("alpha"); }));
    model.sort(int(ScanColumn::HostName), Qt::AscendingOrder);
    EXPECT_EQ(column(model, ScanColumn::HostName), QStringList({ "", "", "alpha", "beta" }));

    // Finds that come later go into their place; the filter drops the host that did not answer.
    model.sort(int(ScanColumn::Address), Qt::AscendingOrder);
    controller->addScanFinds({ portFind("127.0.0.1", "80", 1), pingFind("1.1.1.1", 0, false) });
    EXPECT_EQ(column(model, ScanColumn::Address),
        QStringList({ "1.1.1.1", "9.0.0.1", "10.0.0.2", "127.0.0.1", "127.0.0.9", "127.0.0.10" }));
    model.setOnlineOnly(true);
    EXPECT_EQ(
        column(model, ScanColumn::Address), QStringList({ "9.0.0.1", "10.0.0.2", "127.0.0.1", "127.0.0.9" }));
    EXPECT_EQ(model.shownFinds().size(), 4);
    // A new scan starts empty, and looks its hosts up again.
    controller->clearScanFinds();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(controller->scanDetails().details("127.0.0.9"), nullptr);
}

TEST_F(ResultsTest, DetailsNamesMacsAndVendors)
{
    NeighbourTable neighbours;
    neighbours.macs.insert("198.51.100.2", "00-22-72-AA-BB-CC");
    fakeDetails(*controller, { { "198.51.100.2", "host2.test" } }, neighbours);
    ScanDetails& details = controller->scanDetails();
    details.request({ "198.51.100.2", "198.51.100.3" });
    ASSERT_TRUE(waitUntil([&] {
        const HostDetails* two = details.details("198.51.100.2");
        return details.namesPending() == 0 && two && !two->mac.isEmpty() && details.details("198.51.100.3");
    }));
    const HostDetails* two = details.details("198.51.100.2");
    EXPECT_EQ(two->hostName, "host2.test");
    EXPECT_EQ(two->vendor, "American Micro-Fuel Device Corp.");
    EXPECT_TRUE(details.details("198.51.100.3")->mac.isEmpty());
    EXPECT_TRUE(details.neighbourError().isEmpty());
}

// Faults: lookups that never answer, and a neighbour table that cannot be read.
TEST_F(ResultsTest, HangingLookupsTimeOutAndAnUnreadableTableSaysWhy)
{
    auto release = std::make_shared<QSemaphore>();
    ScanDetails& details = controller->scanDetails();
    details.setNameTimeout(100ms);
    details.setNameLookup([release](const QString& address) {
        if (address.endsWith(".9")) {
            return QStringLiteral("quick.test");
        }
        release->acquire();
        return QStringLiteral("late.test");
    });
    details.setNeighbourRead([] { return readNeighbourTable(Os::Linux, "/nonexistent/arp"); });
    QStringList hosts;
    for (int i = 10; i < 10 + 2 * ScanDetails::parallelLookups; ++i) {
        hosts << QStringLiteral("198.51.100.%1").arg(i);
    }
    hosts << "198.51.100.9";
    details.request(hosts);
    // Every hung lookup times out, the UI thread is never held, and the one that answers is heard.
    ASSERT_TRUE(waitUntil([&] { return details.namesPending() == 0; }, 5000));
    EXPECT_EQ(details.details("198.51.100.9")->hostName, "quick.test");
    EXPECT_TRUE(details.details("198.51.100.10")->hostName.isEmpty());
    EXPECT_FALSE(details.neighbourError().isEmpty());
    EXPECT_TRUE(details.details("198.51.100.10")->mac.isEmpty());
    // An answer after the time-out changes nothing.
    release->release(100);
    QTest::qWait(50);
    EXPECT_TRUE(details.details("198.51.100.10")->hostName.isEmpty());
}

TEST(ScanNeighbours, LinuxAndWindowsTables)
{
    const QByteArray arp = "IP address       HW type     Flags       HW address            Mask     Device\n"
                           "198.51.100.2     0x1         0x2         00:22:72:aa:bb:cc     *        veth0\n"
                           "198.51.100.3     0x1         0x0         00:00:00:00:00:00     *        veth0\n"
                           "198.51.100.4     0x1         0x6         08:00:30:01:02:03     *        veth0\n"
                           "garbage\n";
    const NeighbourTable linux = parseProcNetArp(arp);
    EXPECT_EQ(linux.macs,
        (QHash<QString, QString> {
            { "198.51.100.2", "00-22-72-AA-BB-CC" }, { "198.51.100.4", "08-00-30-01-02-03" } }));

    const auto row = [](quint8 last, QByteArray mac, int state) {
        WindowsNeighbourRow r;
        r.address[0] = 198;
        r.address[1] = 51;
        r.address[2] = 100;
        r.address[3] = last;
        r.physical = std::move(mac);
        r.state = state;
        return r;
    };
    const NeighbourTable windows = neighboursFromWindowsRows({
        row(2, QByteArray::fromHex("002272aabbcc"), 5), // reachable
        row(3, QByteArray::fromHex("002272aabbcd"), 1), // incomplete
        row(4, QByteArray::fromHex("01005e000001"), 6), // a multicast group, permanent
        row(5, QByteArray::fromHex("0022"), 4), // too short
        row(6, QByteArray::fromHex("080030010203"), 4), // stale still names its host
    });
    EXPECT_EQ(windows.macs,
        (QHash<QString, QString> {
            { "198.51.100.2", "00-22-72-AA-BB-CC" }, { "198.51.100.6", "08-00-30-01-02-03" } }));

    EXPECT_FALSE(readNeighbourTable(Os::Linux, "/nonexistent/arp").error.isEmpty());
#ifndef Q_OS_WIN
    EXPECT_FALSE(readNeighbourTable(Os::Windows).error.isEmpty());
#endif
}

TEST(ScanVendors, IeeeTable)
{
    const OuiTable table
        = OuiTable::fromText("0A0B0C\tSecond\n00000A\tFirst Co.\nnonsense\n0A0B0C\tDuplicate\n");
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.vendor("00-00-0A-11-22-33"), "First Co.");
    EXPECT_EQ(table.vendor("0a:0b:0c:11:22:33"), "Second");
    EXPECT_EQ(table.vendor("0A0B0D112233"), "");
    EXPECT_EQ(table.vendor(""), "");

    // The table the build made from IEEE's list.
    EXPECT_GT(OuiTable::shipped().size(), 30000);
    EXPECT_EQ(OuiTable::shipped().vendor("00-22-72-00-00-01"), "American Micro-Fuel Device Corp.");
    EXPECT_EQ(OuiTable::shipped().vendor("00-26-BD-00-00-01"), "JTEC Card & Communication Co., Ltd");
}
