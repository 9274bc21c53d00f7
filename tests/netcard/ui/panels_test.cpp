#include "cardtext.h"

#include "fakes.h"
#include "page/app.h"
#include "page/homepage/ipset.h"
#include "page/homepage/netcardinfo.h"
#include "page/layout/dialogs.h"
#include "page/layout/filedialogs.h"
#include "page/layout/router.h"
#include "page/route.h"
#include "programtheme.h"
#include "savedlist.h"
#include "testutil.h"
#include "theme/themedata.h"
#include "tools/context.h"
#include "tools/controllers/startup.h"
#include "tools/database/database.h"
#include "tools/paths.h"
#include "toplayer.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString formError = "发生错误: 配置填写出错,请检查配置!";

} // namespace

// The quick-start panels over a real database in a temporary working directory, with netsh stood in.
class PanelTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        startDatabase();
        installDialogReporters();
        fakes.setOutput("netsh", "Ok.\r\n");
        CardText second;
        second.idx = "12";
        second.cardname = "wlan0";
        second.status = "已断开";
        second.ipaddress = "127.0.0.3";
        second.gateway = "";
        source = cardList({ CardText(), second });

        host = new QWidget;
        host->resize(1280, 720);
        Router::instance().setHost(host);
        auto* layout = new QHBoxLayout(host);
        // The card panel first: it needs nothing of the IP panel.
        layout->addWidget(cardPanel = new NetCardinfoWindow);
        layout->addWidget(new IpSetWindow);
        host->show();
        // Showing the panels starts the first card read and the favourites read.
        ASSERT_TRUE(waitUntil([this] { return reads == 1 && field("ipField")->text() == "127.0.0.2"; }));
        ASSERT_TRUE(waitUntil([this] { return controller->favourites.isEmpty(); }));
        flushDeletes();
    }
    void TearDown() override { delete host; }

    QLineEdit* field(const char* name) const { return host->findChild<QLineEdit*>(name); }
    QLabel* message(const char* name) const { return host->findChild<QLabel*>(name); }
    template <typename T = QPushButton> T* button(const char* name) const
    {
        return host->findChild<T*>(name);
    }
    QComboBox* selector() const
    {
        flushDeletes();
        return cardPanel->findChild<QComboBox*>("cardSelector");
    }
    QString detail(const QString& key) const
    {
        flushDeletes();
        return cardPanel->findChild<QLabel*>("cardDetail_" + key)->toolTip().isEmpty()
            ? cardPanel->findChild<QLabel*>("cardDetail_" + key)->text()
            : cardPanel->findChild<QLabel*>("cardDetail_" + key)->toolTip();
    }
    // The text of the topmost dialog, or "" when none is open.
    QString dialogText() const { return topLayerText(); }
    void type(const char* name, const QString& text)
    {
        QLineEdit* edit = field(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void fill(const QString& name, const QString& ip, const QString& gateway = "127.0.0.1")
    {
        type("nameField", name);
        type("ipField", ip);
        type("maskField", "255.0.0.0");
        type("gatewayField", gateway);
        type("dns1Field", "");
        type("dns2Field", "");
    }
    QList<Row> storedRows() { return runTask(queryallDataFromTable("ipdata")); }
    SavedList favouriteRows() const { return { host->findChild<SavedItemsView*>("favouriteList") }; }

    FakePrograms fakes;
    // The colour at the centre of the status mark beside the selector.
    QColor statusMark() const
    {
        const QImage image = cardPanel->findChild<QLabel*>("cardStatusIcon")->pixmap().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    QWidget* host = nullptr;
    NetCardinfoWindow* cardPanel = nullptr;
};

TEST_F(PanelTest, CardPanelShowsTheCardsAndTheChosenOnesDetails)
{
    QComboBox* box = selector();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(1), "wlan0               ||当前状态: 已断开");
    EXPECT_EQ(box->itemData(0).toString(), "0");
    EXPECT_EQ(box->itemData(0, Qt::BackgroundRole).value<QColor>(), QColor(0xFFA5D6A7));
    EXPECT_EQ(box->itemData(1, Qt::BackgroundRole).value<QColor>(), QColor(0xFFEF9A9A));
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(statusMark(), QColor(0xFF4CAF50));
    EXPECT_EQ(detail("description"), "Ethernet");
    EXPECT_EQ(detail("gateway"), "127.0.0.1");
    EXPECT_EQ(detail("dncpEable"), "静态");

    // Choosing the second card: its details, a red mark, and the form follows with an empty name.
    type("nameField", "typed");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(selectedCardIndex, 1);
    EXPECT_EQ(selector()->currentIndex(), 1);
    EXPECT_EQ(detail("ipaddress"), "127.0.0.3");
    EXPECT_EQ(detail("gateway"), "");
    EXPECT_EQ(statusMark(), QColor(0xFFF44336));
    EXPECT_EQ(field("ipField")->text(), "127.0.0.3");
    EXPECT_EQ(field("gatewayField")->text(), "");
    EXPECT_EQ(field("nameField")->text(), "");
    EXPECT_EQ(reads, 2);
}

// Under the program's theme the closed selector's text takes the status colour, and each entry's text
// reads on its background: on-surface text on the light green and red, never the status colour. The
// chosen entry is the list's current one.
TEST_F(PanelTest, SelectorEntriesReadOnTheirColours)
{
    const ProgramTheme theme;
    controller->update({ QStringLiteral("ipinfo") });
    QComboBox* box = selector();
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
            < 60;
    };
    const auto count = [&](const QImage& image, const std::function<bool(QRgb)>& test) {
        int found = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                found += test(image.pixel(x, y));
            }
        }
        return found;
    };
    const auto statusColoured
        = [&](QRgb pixel) { return near(pixel, cardOtherColor) || near(pixel, cardConnectedColor); };
    EXPECT_GT(count(box->grab().toImage(), statusColoured), 20);
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    EXPECT_EQ(list->currentIndex().row(), box->currentIndex());
    // The entry that is not the current one shows its own background.
    const QModelIndex other = list->model()->index(1, 0);
    const QImage image = list->viewport()->grab(list->visualRect(other)).toImage();
    EXPECT_EQ(count(image, statusColoured), 0);
    EXPECT_GT(count(image, [](QRgb pixel) { return QColor(pixel).lightness() < 80; }), 20);
    box->hidePopup();
}

// The detail values become selectable when the pointer reaches them; the press that starts a selection
// also gives the label the focus, so the keyboard can extend it.
TEST_F(PanelTest, DetailValuesCanBeSelected)
{
    flushDeletes();
    auto* value = cardPanel->findChild<QLabel*>("cardDetail_ipaddress");
    ASSERT_NE(value, nullptr);
    const int y = value->height() / 2;
    QTest::mousePress(value, Qt::LeftButton, {}, QPoint(1, y));
    EXPECT_TRUE(value->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(value->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(value->hasFocus());
    QTest::mouseMove(value, QPoint(value->width() - 1, y));
    QTest::mouseRelease(value, Qt::LeftButton, {}, QPoint(value->width() - 1, y));
    EXPECT_EQ(value->selectedText(), "127.0.0.2");
}

TEST_F(PanelTest, RefreshReadsAgainAndACardThatWentAwayIsReplacedByTheLastOne)
{
    selector()->setFocus();
    QTest::keyClick(selector(), Qt::Key_Down);
    ASSERT_EQ(selectedCardIndex, 1);
    source = cardList({ CardText() });
    QTest::mouseClick(cardPanel->findChild<QPushButton*>("cardRefreshButton"), Qt::LeftButton);
    EXPECT_EQ(selector()->count(), 1);
    EXPECT_EQ(selectedCardIndex, 0);
    EXPECT_EQ(selector()->currentIndex(), 0);
    EXPECT_EQ(field("ipField")->text(), "127.0.0.2");
    // A read that fails leaves what is shown.
    source = "[]";
    QTest::mouseClick(cardPanel->findChild<QPushButton*>("cardRefreshButton"), Qt::LeftButton);
    EXPECT_EQ(selector()->count(), 1);
    EXPECT_EQ(detail("ipaddress"), "127.0.0.2");
    EXPECT_EQ(field("ipField")->text(), "127.0.0.2");
}

TEST_F(PanelTest, AddressFieldsTakeDigitsAndDotsUpToFifteen)
{
    for (const char* name : { "ipField", "maskField", "gatewayField", "dns1Field", "dns2Field" }) {
        type(name, "1a b.2-3_x");
        EXPECT_EQ(field(name)->text(), "1.23") << name;
        type(name, "1234567890123456");
        EXPECT_EQ(field(name)->text(), "123456789012345") << name;
    }
    type("nameField", "Office 1: a.b");
    EXPECT_EQ(field("nameField")->text(), "Office 1: a.b");
}

struct CheckCase {
    const char* field;
    const char* text;
    const char* message;
};

TEST_F(PanelTest, ChecksShowTheirMessageUnderTheField)
{
    const CheckCase cases[] = {
        { "ipField", "192.168.001.010", "" },
        { "ipField", "192.168.01.10", "IP地址格式错误!" },
        { "ipField", "", "IP地址不能为空!" },
        { "ipField", "255.255.255.255", "" },
        { "ipField", "256.1.1.1", "IP地址格式错误!" },
        { "ipField", "1.2.3", "IP地址格式错误!" },
        { "maskField", "", "子网掩码不能为空!" },
        { "maskField", "255.255.255.0", "" },
        { "maskField", "255.255.0.255", "" }, // the pattern and nothing more
        { "maskField", "255.255.255.", "子网掩码格式错误!" },
        { "gatewayField", "", "" },
        { "gatewayField", "10.0.0.01", "地址格式错误!" },
        { "dns1Field", "", "" },
        { "dns1Field", "1..2.3", "地址格式错误!" },
        { "dns2Field", "", "" },
        { "dns2Field", "127.0.0.1", "" },
        { "dns2Field", "1.2.3.4.", "地址格式错误!" },
    };
    for (const CheckCase& c : cases) {
        // An edit (typing, or deleting to empty) runs the field's check at once.
        if (QString(c.text).isEmpty()) {
            type(c.field, "1");
            QTest::keyClick(field(c.field), Qt::Key_Backspace);
        } else {
            type(c.field, c.text);
        }
        const QString error = QString(c.field).chopped(5) + "Error";
        EXPECT_EQ(message(error.toLatin1().constData())->text(), QString(c.message))
            << c.field << " " << c.text;
    }
}

TEST_F(PanelTest, FailedChecksReachNeitherNetshNorTheDatabase)
{
    type("ipField", "192.168.01.10");
    QTest::mouseClick(button("applyButton"), Qt::LeftButton);
    EXPECT_EQ(dialogText(), formError);
    Router::instance().back();
    QTest::mouseClick(button<QToolButton>("saveFavouriteButton"), Qt::LeftButton);
    EXPECT_EQ(dialogText(), formError);
    // All checks ran: the empty-mask message is there too.
    type("maskField", "");
    QTest::mouseClick(button("applyButton"), Qt::LeftButton);
    EXPECT_EQ(message("maskError")->text(), "子网掩码不能为空!");
    drainEvents();
    EXPECT_TRUE(fakes.allCalls().isEmpty());
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(PanelTest, ApplyAndDhcpActOnTheChosenCard)
{
    fill("office", "127.0.0.9");
    type("dns2Field", "127.0.0.54");
    QTest::mouseClick(button("applyButton"), Qt::LeftButton);
    EXPECT_EQ(dialogText(), "执行中，等待结果.......");
    ASSERT_TRUE(
        waitUntil([this] { return dialogText() == "未知错误,无法判断是否执行成功,请手动刷新确认."; }));
    const QList<QStringList> calls = fakes.calls("netsh");
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].join(' '),
        "interface ip set address 4 source=static addr=127.0.0.9 mask=255.0.0.0 gateway=127.0.0.1");
    EXPECT_EQ(calls[1].join(' '), "interface ip set dns 4 static");
    EXPECT_EQ(calls[2].join(' '), "interface ip add dns 4 addr =127.0.0.54 index = 2");
    Router::instance().back();

    fakes.clearCalls();
    QTest::mouseClick(button("dhcpButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return fakes.calls("netsh").size() == 2; }));
    EXPECT_EQ(fakes.calls("netsh")[0].join(' '), "interface ipv4 set address 4 source=dhcp");
}

TEST_F(PanelTest, ClearEmptiesTheFieldsAndTheirMessages)
{
    type("ipField", "192.168.01.10");
    type("gatewayField", "10.0.0.01");
    QTest::mouseClick(button("applyButton"), Qt::LeftButton);
    Router::instance().back();
    ASSERT_EQ(message("gatewayError")->text(), "地址格式错误!");
    ASSERT_EQ(message("ipError")->text(), "IP地址格式错误!");

    QTest::mouseClick(button("clearButton"), Qt::LeftButton);
    for (const char* name :
        { "nameField", "ipField", "maskField", "gatewayField", "dns1Field", "dns2Field" }) {
        EXPECT_EQ(field(name)->text(), "") << name;
    }
    for (const char* name : { "ipError", "maskError", "gatewayError", "dns1Error", "dns2Error" }) {
        QLabel* shown = message(name);
        EXPECT_TRUE(!shown || shown->text().isEmpty()) << name;
    }
    EXPECT_EQ(controller->formData["ipaddress"], "127.0.0.2");

    // A refill keeps them quiet; the next edit or apply speaks again.
    controller->upData(controller->chosenCard());
    EXPECT_EQ(message("ipError")->text(), "");
    type("gatewayField", "1.2");
    EXPECT_EQ(message("gatewayError")->text(), "地址格式错误!");
}

// The start-up makes every long-lived controller, so a panel can be built alone or before another.
TEST(PanelOrder, CardPanelBuiltBeforeTheIpPanel)
{
    startProgram(Context());
    auto card = std::make_unique<NetCardinfoWindow>();
    auto ip = std::make_unique<IpSetWindow>();
    EXPECT_EQ(ip->findChild<QLineEdit*>("ipField")->text(), "Loading..");
}

TEST_F(PanelTest, FavouritesSaveLoadAndDelete)
{
    // Saved twice, the same settings give two rows; empty gateway and DNS are stored as empty texts.
    fill("", "127.0.0.9", "");
    QTest::mouseClick(button<QToolButton>("saveFavouriteButton"), Qt::LeftButton);
    QTest::mouseClick(button<QToolButton>("saveFavouriteButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return controller->favourites.size() == 2; }));
    const QList<Row> rows = storedRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows[0]["id"], rows[1]["id"]);
    EXPECT_EQ(rows[0]["gateway"], QVariant(QString("")));
    EXPECT_EQ(rows[0]["dns2"], QVariant(QString("")));
    fill("lab", "127.0.0.10");
    QTest::mouseClick(button<QToolButton>("saveFavouriteButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return controller->favourites.size() == 3; }));

    // A row without a name shows its address.
    const SavedList list = favouriteRows();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.title(0), "127.0.0.9");
    EXPECT_EQ(list.title(2), "lab");
    EXPECT_EQ(list.view->toolTipAt(list.rowRect(2).center() - QPoint(40, 0)), "lab");
    EXPECT_EQ(list.buttonTip(0, 0), "读取配置");
    EXPECT_EQ(list.buttonTip(0, 1), "删除");

    // Loading fills the form; the card the commands act on stays the chosen one.
    selector()->setFocus();
    QTest::keyClick(selector(), Qt::Key_Down);
    ASSERT_EQ(controller->formData["idx"], "12");
    list.clickButton(2, 0);
    EXPECT_EQ(field("nameField")->text(), "lab");
    EXPECT_EQ(field("ipField")->text(), "127.0.0.10");
    EXPECT_EQ(controller->formData["idx"], "12");
    list.clickButton(0, 0);
    EXPECT_EQ(field("nameField")->text(), "");
    EXPECT_EQ(field("gatewayField")->text(), "");
    type("gatewayField", "127.0.0.1");
    QTest::mouseClick(button("applyButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return fakes.calls("netsh").size() == 2; }));
    EXPECT_EQ(fakes.calls("netsh")[0][4], "12");
    ASSERT_TRUE(waitUntil([this] { return dialogText().startsWith("未知错误"); }));
    Router::instance().back();

    // "取消" keeps the row; "确定" deletes it from the table and the list and closes the confirmation.
    list.clickButton(1, 1);
    ASSERT_EQ(Router::instance().depth(), 1);
    QTest::mouseClick(Router::instance().top()->findChild<QPushButton*>("confirmCancel"), Qt::LeftButton);
    EXPECT_EQ(Router::instance().depth(), 0);
    list.clickButton(1, 1);
    QTest::mouseClick(Router::instance().top()->findChild<QPushButton*>("confirmOk"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return Router::instance().depth() == 0; }));
    EXPECT_EQ(controller->favourites.size(), 2);
    EXPECT_EQ(storedRows().size(), 2);
    EXPECT_EQ(favouriteRows().size(), 2);
}

TEST_F(PanelTest, FavouritesGoToAFileAndComeBackThroughTheHeadingButtons)
{
    fill("lab", "127.0.0.10");
    QTest::mouseClick(button<QToolButton>("saveFavouriteButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return controller->favourites.size() == 1; }));
    const QString file = QDir(workDir()).filePath("favourites.json");
    QList<FileChoice> asked;
    QString answer = file;
    setFileNameAsker([&](QWidget*, FileChoice choice) {
        asked << choice;
        return answer;
    });
    QTest::mouseClick(button<QToolButton>("exportFavourites"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return dialogText().startsWith("已导出1条配置"); }));
    Router::instance().back();
    runTask(controller->deleteFavourite(controller->favourites[0]["id"]));
    EXPECT_EQ(favouriteRows().size(), 0);

    QTest::mouseClick(button<QToolButton>("importFavourites"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return dialogText() == "导入完成: 新增1个, 跳过0个已存在的."; }));
    Router::instance().back();
    ASSERT_EQ(favouriteRows().size(), 1);
    EXPECT_EQ(favouriteRows().title(0), "lab");
    EXPECT_EQ(asked, QList<FileChoice>({ FileChoice::Save, FileChoice::Open }));

    // A cancelled choice does nothing.
    answer.clear();
    QTest::mouseClick(button<QToolButton>("importFavourites"), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(Router::instance().depth(), 0);
    setFileNameAsker({});
}

TEST_F(ControllerTest, CardPanelShowsThePlaceholderWhileNoReadHasSucceeded)
{
    // The first read, started when the panel shows, fails: the panel shows what the controller holds.
    source = "[]";
    NetCardinfoWindow panel;
    panel.show();
    EXPECT_EQ(reads, 1);
    auto* box = panel.findChild<QComboBox*>("cardSelector");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), "Loading..               ||当前状态: Loading..");
    EXPECT_EQ(box->itemData(0, Qt::BackgroundRole).value<QColor>(), QColor(0xFFEF9A9A));
    EXPECT_EQ(panel.findChild<QLabel*>("cardDetail_ipaddress")->text(), "Loading..");
    EXPECT_EQ(panel.size(), QSize(600, 300));
}

TEST_F(PanelTest, NamedPagesShowThePanels)
{
    registerRoutes();
    for (const QString name : { "/ipset", "/netcardinfo", "/networktestpage" }) {
        auto opened = Router::instance().push(name);
        ASSERT_EQ(Router::instance().depth(), 1) << name.toStdString();
        Layer* page = Router::instance().top();
        if (name == "/ipset") {
            EXPECT_NE(page->findChild<IpSetWindow*>(), nullptr);
        } else {
            EXPECT_NE(page->findChild<NetCardinfoWindow*>(), nullptr) << name.toStdString();
        }
        Router::instance().back();
        runTask(std::move(opened));
    }
    // Every IP panel shares the one controller.
    EXPECT_EQ(Registry::find<IpDataController>(IpDataController::tag), controller);
}
