#include "terminalfixture.h"

#include "page/layout/dialogs.h"
#include "page/layout/logo.h"
#include "page/layout/textpieces.h"
#include "page/terminal.h"
#include "page/terminalpage/serial.h"
#include "page/terminalpage/terminal.h"
#include "page/terminalpage/termlist.h"
#include "savedlist.h"
#include "toplayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// The remote-tools tab in a window of its own, over the real database and library; messages go to the
// error dialog.
class PanelTest : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        setErrorReporter([this](QObject* page, const QString& message) {
            errors << message;
            showErrDialog(qobject_cast<QWidget*>(page), message);
        });
        host = new QWidget;
        host->resize(1280, 720);
        Router::instance().setHost(host);
        auto* layout = new QVBoxLayout(host);
        layout->addWidget(page = new Terminal);
        host->show();
        // Showing the list reads the saved logins: none yet.
        ASSERT_TRUE(waitUntil([this] { return controller->termList.isEmpty(); }));
        flushDeletes();
    }
    void TearDown() override { delete host; }

    template <typename T = QLineEdit> T* find(const QString& name) const
    {
        flushDeletes();
        T* found = onTopLayer<T>(name);
        return found ? found : host->findChild<T*>(name);
    }
    void type(const QString& name, const QString& text)
    {
        QLineEdit* edit = find(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void click(const QString& name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }
    QString dialogText() const { return topLayerText(); }
    SavedList entries() const { return { host->findChild<SavedItemsView*>("termListArea") }; }
    QStringList checkedBoxes() const
    {
        QStringList checked;
        for (const QString& protocol : TerminalController::protocols()) {
            if (host->findChild<QCheckBox*>("protocol_" + protocol)->isChecked()) {
                checked << protocol;
            }
        }
        return checked;
    }
    void saveFromForm(const QString& target, const QString& port, const QString& protocol)
    {
        type("targetField", target);
        type("portField", port);
        type("userField", "root");
        type("passwordField", testSecret);
        if (!checkedBoxes().contains(protocol)) {
            click("protocol_" + protocol);
        }
        const qsizetype before = storedRows().size();
        click("terminalSave");
        ASSERT_TRUE(waitUntil([&] { return controller->termList.size() == before + 1; }));
    }

    QWidget* host = nullptr;
    Terminal* page = nullptr;
};

TEST_F(PanelTest, TabHoldsFormSerialPanelSavedLoginsAndLogo)
{
    // One below the other: the form, the serial panel, the saved logins; the logo in the other column.
    const QWidget* panels[] = { page->findChild<TerminalWindow*>(), page->findChild<SeriallWindow*>(),
        page->findChild<TermList*>() };
    for (const QWidget* panel : panels) {
        ASSERT_NE(panel, nullptr);
    }
    EXPECT_LT(panels[0]->geometry().bottom(), panels[1]->geometry().top());
    EXPECT_LT(panels[1]->geometry().bottom(), panels[2]->geometry().top());
    const LogoMark* logo = page->findChild<LogoMark*>();
    ASSERT_NE(logo, nullptr);
    EXPECT_GT(logo->mapTo(page, QPoint()).x(), page->width() / 2);
    EXPECT_EQ(find("targetField")->placeholderText(), "ip地址或域名");
    EXPECT_EQ(find("portField")->placeholderText(), "端口");
    EXPECT_EQ(find("userField")->placeholderText(), "用户名");
    EXPECT_EQ(find("passwordField")->placeholderText(), "密码");
    EXPECT_EQ(find("passwordField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QToolButton>("termAdd")->toolTip(), "点击添加");
}

TEST_F(PanelTest, BoxesActAsAChoiceOfOneAndClearEmptiesEverything)
{
    click("protocol_SSH");
    click("protocol_RDP");
    EXPECT_EQ(checkedBoxes(), QStringList { "RDP" });
    click("protocol_RDP");
    EXPECT_TRUE(checkedBoxes().isEmpty());
    // With none checked: "开始" finds no protocol, "保存" asks for one.
    type("targetField", "127.0.0.1");
    click("terminalStart");
    EXPECT_EQ(dialogText(), "发生错误: 没有找到登录协议");
    Router::instance().back();
    click("terminalSave");
    EXPECT_EQ(dialogText(), "发生错误: 请选择协议");
    Router::instance().back();

    click("protocol_HTTPS");
    type("portField", "8443");
    type("userField", "u");
    type("passwordField", "p");
    click("terminalClear");
    for (const char* name : { "targetField", "portField", "userField", "passwordField" }) {
        EXPECT_EQ(find(name)->text(), "") << name;
    }
    EXPECT_TRUE(checkedBoxes().isEmpty());
    EXPECT_EQ(controller->findProtocol(), "未选择");
}

TEST_F(PanelTest, InputRulesDropWhatTheyDoNotAllow)
{
    const struct {
        const char* field;
        const char* typed;
        const char* kept;
    } cases[] = {
        { "portField", "1a.2b", "1.2" },
        { "portField", "1234567", "12345" },
        { "targetField", "host name.example", "host name.example" },
    };
    for (const auto& c : cases) {
        type(c.field, c.typed);
        EXPECT_EQ(find(c.field)->text(), c.kept) << c.field << " " << c.typed;
    }
    // A paste keeps the allowed characters of what was pasted.
    find("portField")->clear();
    find("portField")->insert("8x0-8");
    EXPECT_EQ(find("portField")->text(), "808");
}

TEST_F(PanelTest, StartChecksTheFormAndStartsWithTheValuesAsTyped)
{
    click("protocol_SSH");
    click("terminalStart");
    EXPECT_EQ(dialogText(), "发生错误: 目标地址不能为空!");
    Router::instance().back();
    type("targetField", "127.0.0.1");
    type("portField", "1.5");
    click("terminalStart");
    EXPECT_EQ(dialogText(), "发生错误: 端口填写错误!");
    Router::instance().back();

    type("portField", "");
    type("userField", "root admin");
    type("passwordField", testSecret);
    click("terminalStart");
    // Each value is one word, blanks and quotes and all; the first client started is this one.
    EXPECT_EQ(started(1), Commands { puttySsh({ "-l", "root admin", "-pw", testSecret, "127.0.0.1" }) });
    // The form keeps its inputs and its choice.
    EXPECT_EQ(find("passwordField")->text(), testSecret);
    EXPECT_EQ(checkedBoxes(), QStringList { "SSH" });
}

TEST_F(PanelTest, SavedLoginIsListedAndStartedByAClick)
{
    saveFromForm("127.0.0.1", "22", "SFTP");
    const SavedList list = entries();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.title(0), "快速保存root@127.0.0.1");
    EXPECT_EQ(list.subtitle(0), "SFTP://root@127.0.0.1:22");
    EXPECT_FALSE(list.showsImage(0));
    EXPECT_EQ(list.buttonTip(0, 0), "编辑");
    EXPECT_EQ(list.buttonTip(0, 1), "删除");

    // Starting uses the saved protocol, whatever box the form shows.
    click("protocol_RDP");
    list.click(0);
    const Commands clients = started(1);
    ASSERT_EQ(clients.size(), 1);
    ASSERT_EQ(clients[0].size(), 3);
    EXPECT_EQ(clients[0][0], "WinSCP.exe");
    EXPECT_EQ(
        QUrl::fromPercentEncoding(clients[0][1].toUtf8()), "sftp://root:" + testSecret + "@127.0.0.1:22");
    // The list shows nothing of the password.
    for (const QLabel* label : host->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(testSecretMark));
    }
    const QModelIndex row = list.view->model()->index(0, 0);
    EXPECT_FALSE(row.data(Qt::AccessibleTextRole).toString().contains(testSecretMark));
    EXPECT_FALSE(list.view->toolTipAt(list.rowRect(0).center()).contains(testSecretMark));

    // "点击添加" makes an empty entry, which says its target is empty when started.
    click("termAdd");
    ASSERT_TRUE(waitUntil([this] { return entries().size() == 2; }));
    EXPECT_EQ(list.subtitle(1), "://@:");
    list.click(1);
    EXPECT_EQ(dialogText(), "发生错误: 目标地址不能为空.");
}

TEST_F(PanelTest, EditDialogShowsTheRowAndSavesOnlyWhenAsked)
{
    saveFromForm("127.0.0.1", "", "TELNET");
    const Row stored = storedRows()[0];
    entries().clickButton(0, 0);
    ASSERT_EQ(Router::instance().depth(), 1);
    EXPECT_EQ(controller->selectedProtocol, "TELNET");
    Layer* dialog = Router::instance().top();

    QStringList labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const char* label : { "编辑启动器", "名      称  :", "图      标  :", "目标地址:", "端      口  :",
             "用 户 名 :", "密      码  :", "快速命令:", "选择协议:" }) {
        EXPECT_TRUE(labels.contains(label)) << label;
    }
    EXPECT_EQ(find("termEdit_icon")->placeholderText(), "c:\\1.png完整路径,支持常见图片格式");
    EXPECT_EQ(find("termEdit_back1")->placeholderText(), "快速命令行\"term \"执行,");
    EXPECT_EQ(find("termEdit_port")->placeholderText(), "为空使用协议默认端口");
    EXPECT_EQ(find("termEdit_name")->text(), "快速保存root@127.0.0.1");
    // The password input holds the cipher text, shown as dots.
    EXPECT_EQ(find("termEdit_password")->text(), stored["password"].toString());
    EXPECT_EQ(find("termEdit_password")->echoMode(), QLineEdit::Password);
    auto* menu = find<QComboBox>("termEditProtocol");
    QStringList items;
    for (int i = 0; i < menu->count(); ++i) {
        items << menu->itemText(i);
    }
    EXPECT_EQ(items, QStringList({ "SSH", "RDP", "SFTP", "SCP", "FTP", "HTTPS", "TELNET", "HTTP" }));
    EXPECT_EQ(menu->currentText(), "TELNET");

    // Input rules: digits only for the port, letters and digits up to 15 for the quick command.
    type("termEdit_port", "2.2a22");
    EXPECT_EQ(find("termEdit_port")->text(), "2222");
    type("termEdit_back1", "lab-1 ");
    find("termEdit_back1")->insert("东 abcdefghijklmnop");
    EXPECT_EQ(find("termEdit_back1")->text(), "lab1abcdefghijk");

    // A click beside the dialog leaves it open; "返回不保存" writes nothing.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Router::instance().top(), dialog);
    click("termEditDiscard");
    EXPECT_EQ(Router::instance().depth(), 0);
    EXPECT_EQ(storedRows(), QList<Row> { stored });

    // Saved with an untouched password, a new protocol and an image: the cipher text stays as it was.
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString image = dir.filePath("avatar.png");
    ASSERT_TRUE(picture.save(image));
    entries().clickButton(0, 0);
    type("termEdit_name", "lab");
    type("termEdit_icon", image);
    type("termEdit_port", "2323");
    menu = find<QComboBox>("termEditProtocol");
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Up); // TELNET -> HTTPS
    EXPECT_EQ(controller->selectedProtocol, "HTTPS");
    // A wrong port says so and leaves the dialog open.
    type("termEdit_port", "65536");
    click("termEditSave");
    EXPECT_EQ(dialogText(), "发生错误: 端口填写错误!");
    Router::instance().back();
    ASSERT_EQ(Router::instance().depth(), 1);
    type("termEdit_port", "2323");
    click("termEditSave");
    ASSERT_TRUE(waitUntil([] { return Router::instance().depth() == 0; }));
    const Row saved = storedRows()[0];
    EXPECT_EQ(saved["id"], stored["id"]);
    EXPECT_EQ(saved["name"].toString(), "lab");
    EXPECT_EQ(saved["port"].toString(), "2323");
    EXPECT_EQ(saved["protocol"].toString(), "HTTPS");
    EXPECT_EQ(saved["password"], stored["password"]);
    ASSERT_TRUE(waitUntil([this] { return entries().size() == 1 && entries().title(0) == "lab"; }));
    EXPECT_TRUE(entries().showsImage(0));
}

TEST_F(PanelTest, DeleteAsksFirstAndTheLastDeletedLeavesAnEmptyList)
{
    saveFromForm("127.0.0.1", "", "SSH");
    entries().clickButton(0, 1);
    ASSERT_EQ(Router::instance().depth(), 1);
    click("confirmCancel");
    EXPECT_EQ(Router::instance().depth(), 0);
    EXPECT_EQ(storedRows().size(), 1);
    entries().clickButton(0, 1);
    click("confirmOk");
    ASSERT_TRUE(waitUntil([] { return Router::instance().depth() == 0; }));
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_EQ(entries().size(), 0);
}

TEST_F(PanelTest, ImportMenuAddsTheHostsOfTheSshConfig)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(".ssh");
    QFile config(home.filePath(".ssh/config"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("Host web\n  HostName 127.0.0.2\n  User www\nHost db\n  HostName 127.0.0.3\n  Port 2222\n");
    config.close();
    // The home folder is the user's: HOME on Linux; on Windows the account's, so the panel is told.
    const QByteArray oldHome = qgetenv("HOME");
    if constexpr (hostOs == Os::Windows) {
        host->findChild<TermList*>()->setHomeFolder(home.path());
    } else {
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    auto* menu = find<QToolButton>("termImport")->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "从SSH配置导入");
    EXPECT_EQ(menu->actions()[1]->text(), "从PuTTY会话导入");
    menu->actions()[0]->trigger();
    const bool done = waitUntil([this] { return !notices.isEmpty(); });
    qputenv("HOME", oldHome);
    ASSERT_TRUE(done);
    EXPECT_EQ(notices, QStringList { "导入完成: 新增2个, 跳过0个已存在的." });
    ASSERT_EQ(entries().size(), 2);
    EXPECT_EQ(entries().title(0), "web");
    EXPECT_EQ(entries().subtitle(1), "SSH://@127.0.0.3:2222");
}
