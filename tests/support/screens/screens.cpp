#include "screens.h"

#include "theme/themechoice.h"

#include "fakes.h"
#include "manualclock.h"
#include "page/app.h"
#include "page/homepage/nettest.h"
#include "page/homepage/qstart.h"
#include "page/homepage/richtexttoolbar.h"
#include "page/homepage/searchpage.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/router.h"
#include "page/route.h"
#include "page/tab.h"
#include "page/terminalpage/termedit.h"
#include "searchengine/searchcontroller.h"
#include "testutil.h"
#include "theme/icons.h"
#include "theme/themechoice.h"
#include "theme/themedata.h"
#include "tools/context.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/controllers/qstart.h"
#include "tools/controllers/searchbar.h"
#include "tools/controllers/startup.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/database/database.h"
#include "tools/golib/golibloader.h"
#include "tools/nettestwindows.h"
#include "tools/paths.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace screens {

namespace {

using namespace std::chrono_literals;

// One network card as the native library writes it.
QString cardRecord(const QString& idx, const QString& name, const QString& description, const QString& status,
    const QString& address, const QString& gateway, const QString& mode)
{
    return QStringLiteral("map[idx:%1, cardname:%2, description:%3, status:%4, ipaddress:%5, "
                          "mask:255.0.0.0, gateway:%6, dns1:127.0.0.53, dns2:, dncpEable:%7,]")
        .arg(idx, name, description, status, address, gateway, mode);
}

QCoro::Task<QList<CardRecord>> seededCards()
{
    co_return parseNetCardInfo(u'['
        + cardRecord(QStringLiteral("4"), QStringLiteral("eth0"),
            QStringLiteral("Intel(R) Ethernet Connection I219-V"), QStringLiteral("已连接"),
            QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1"), QStringLiteral("静态"))
        + u' '
        + cardRecord(QStringLiteral("12"), QStringLiteral("wlan0"), QStringLiteral("Wireless LAN"),
            QStringLiteral("已断开"), QStringLiteral("127.0.0.3"), QString(), QStringLiteral("DHCP"))
        + u']');
}

Row row(std::initializer_list<std::pair<const char*, QString>> values)
{
    Row r;
    for (const auto& [key, value] : values) {
        r.insert(QLatin1String(key), value);
    }
    return r;
}

// The rows every screen starts from.
void seedDatabase()
{
    runTask(dataBaseInit(Context()));
    const auto save
        = [](const char* table, const Row& r) { runTask(saveData(Context(), QLatin1String(table), r)); };
    save("ipdata",
        row({ { "name", "办公室" }, { "ipaddress", "127.0.10.20" }, { "mask", "255.255.255.0" },
            { "gateway", "127.0.10.1" }, { "dns1", "127.0.0.53" }, { "dns2", "" } }));
    save("ipdata",
        row({ { "name", "实验室" }, { "ipaddress", "127.0.20.30" }, { "mask", "255.255.0.0" },
            { "gateway", "127.0.20.1" }, { "dns1", "127.0.0.53" }, { "dns2", "127.0.0.54" } }));
    save("qstart", row({ { "name", "记事本" }, { "path", "notepad.exe" }, { "icon", "" }, { "cmmd", "" } }));
    save("qstart",
        row({ { "name", "远程桌面连接" }, { "path", "mstsc.exe" }, { "icon", "" },
            { "cmmd", "/v:127.0.0.1" } }));
    save("qstart",
        row({ { "name", "命令提示符" }, { "path", "cmd.exe" }, { "icon", "" }, { "cmmd", "/k ipconfig" } }));
    save("termdata",
        row({ { "name", "核心交换机" }, { "icon", "" }, { "ip", "127.0.0.10" }, { "port", "22" },
            { "username", "admin" }, { "password", "" }, { "protocol", "SSH" } }));
    save("termdata",
        row({ { "name", "备份服务器" }, { "icon", "" }, { "ip", "127.0.0.11" }, { "port", "3389" },
            { "username", "backup" }, { "password", "" }, { "protocol", "RDP" } }));
    save("todolist",
        row({ { "title", "机房巡检" },
            { "data",
                R"([{"insert":"每周一检查"},{"insert":"UPS","attributes":{"bold":true}},{"insert":"与空调\n"},{"insert":"交换机端口"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"备份日志"},{"insert":"\n","attributes":{"list":"bullet"}}])" } }));
    save("todolist", row({ { "title", "新建项目" }, { "data", R"([{"insert":"重要数据,记得备份..\n"}])" } }));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// Lets what is posted and due within a short time happen.
void settle(int ms = 30)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (timer.elapsed() < ms);
}

void require(bool reached, const char* what)
{
    if (!reached) {
        throw std::runtime_error(std::string("the screen did not reach its state: ") + what);
    }
}

QString topText(const char* name)
{
    Layer* top = Router::instance().top();
    auto* label = top ? top->findChild<QLabel*>(QLatin1String(name)) : nullptr;
    return label ? label->text() : QString();
}

// Search rows as the engine would give them.
QList<QVariantMap> searchRows()
{
    QList<QVariantMap> rows;
    const char* names[] = { "年度报告.pdf", "网络拓扑.vsdx", "交换机配置备份.txt", "setup.exe", "照片",
        "会议纪要.docx", "机房巡检表.xlsx", "putty.log", "archive.tar", "发布说明.md", "服务器清单.csv",
        "演示.pptx", "music.flac", "film.mkv" };
    int i = 0;
    for (const char* name : names) {
        const QString file = QString::fromUtf8(name);
        const bool isFile = file != QStringLiteral("照片");
        const QString folder = QStringLiteral("/home/admin/文档/项目资料/2026/第%1季度").arg(i % 4 + 1);
        rows.append({ { QStringLiteral("fullpathname"), folder + u'/' + file },
            { QStringLiteral("filename"), file }, { QStringLiteral("path"), folder },
            { QStringLiteral("size"),
                isFile ? SearchController::sizeText(1048576LL * (i * 7 + 3) + 12345) : QString() },
            { QStringLiteral("creattime"),
                QStringLiteral("2026-01-0%1 08:15:3%2.123457").arg(i % 9 + 1).arg(i % 10) },
            { QStringLiteral("edittime"),
                QStringLiteral("2026-02-1%1 17:42:0%2.654321").arg(i % 10).arg(i % 10) },
            { QStringLiteral("isfile"), isFile } });
        ++i;
    }
    return rows;
}

// Every kind of control the screens use, in each state it can be in: resting, under the pointer,
// pressed, disabled and checked (a kind that cannot be pressed or checked leaves that cell empty).
QWidget* controlStates(QWidget* parent)
{
    auto* grid = new QWidget(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(6);
    const QStringList states { QStringLiteral("resting"), QStringLiteral("hover"), QStringLiteral("pressed"),
        QStringLiteral("disabled"), QStringLiteral("checked") };
    for (int column = 0; column < states.size(); ++column) {
        layout->addWidget(new QLabel(states[column], grid), 0, column + 1);
    }
    const auto button = [](const char* name, const char* property = nullptr, QVariant value = {}) {
        return [=](QWidget* p) -> QWidget* {
            auto* b = new QPushButton(QStringLiteral("开始配置"), p);
            b->setObjectName(QLatin1String(name));
            if (property) {
                b->setProperty(property, value);
            }
            return b;
        };
    };
    const auto field = [](const char* name, const char* property = nullptr) {
        return [=](QWidget* p) -> QWidget* {
            auto* f = new QLineEdit(QStringLiteral("127.0.0.1"), p);
            f->setObjectName(QLatin1String(name));
            if (property) {
                f->setProperty(property, true);
            }
            f->setFixedWidth(130);
            return f;
        };
    };
    const auto tool = [](const char* name, bool format = false) {
        return [=](QWidget* p) -> QWidget* {
            QToolButton* b = format ? new FormatButton(p) : new QToolButton(p);
            b->setObjectName(QLatin1String(name));
            b->setIcon(materialIcon(QStringLiteral("add"), 20, themeColors().primary));
            b->setIconSize(QSize(20, 20));
            b->setCheckable(format);
            return b;
        };
    };
    const std::pair<const char*, std::function<QWidget*(QWidget*)>> kinds[] = {
        { "button", button("") },
        { "emphasis", button("", "emphasis", true) },
        { "secondary", button("", "tone", QStringLiteral("secondary")) },
        { "filled", button("filledButton") },
        { "confirmCancel", button("confirmCancel") },
        { "confirmOk", button("confirmOk") },
        { "todoSave", button("todoSave") },
        { "browse", button("secureCrtBrowse") },
        { "tool", tool("") },
        { "todoAdd", tool("todoAdd") },
        { "format", tool("", true) },
        { "field", field("") },
        { "command", field("", "commandField") },
        { "path", field("secureCrtPathField") },
        { "drop-down",
            [](QWidget* p) -> QWidget* {
                auto* box = new QComboBox(p);
                box->addItems({ QStringLiteral("9600"), QStringLiteral("115200") });
                return box;
            } },
        { "check",
            [](QWidget* p) -> QWidget* {
                auto* box = new QCheckBox(QStringLiteral("包含数字"), p);
                box->setProperty("textSize", 18);
                box->setFont(themeFont(18));
                return box;
            } },
        { "radio", [](QWidget* p) -> QWidget* { return new QRadioButton(QStringLiteral("PuTTY"), p); } },
    };
    int row = 1;
    for (const auto& [name, make] : kinds) {
        layout->addWidget(new QLabel(QLatin1String(name), grid), row, 0);
        for (int column = 0; column < states.size(); ++column) {
            QWidget* control = make(grid);
            auto* asButton = qobject_cast<QAbstractButton*>(control);
            const QString& state = states[column];
            if (state == QLatin1String("hover")) {
                control->setAttribute(Qt::WA_UnderMouse);
            } else if (state == QLatin1String("pressed")) {
                if (!asButton) {
                    delete control;
                    continue;
                }
                control->setAttribute(Qt::WA_UnderMouse);
                asButton->setDown(true);
            } else if (state == QLatin1String("disabled")) {
                control->setEnabled(false);
            } else if (state == QLatin1String("checked")) {
                if (!asButton || !asButton->isCheckable()) {
                    if (!qobject_cast<QCheckBox*>(control) && !qobject_cast<QRadioButton*>(control)) {
                        delete control;
                        continue;
                    }
                }
                asButton->setCheckable(true);
                asButton->setChecked(true);
            }
            layout->addWidget(control, row, column + 1, Qt::AlignLeft);
        }
        ++row;
    }
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(states.size() + 1, 1);
    return grid;
}

using Scenario = std::function<void(Scene&)>;

const std::map<QString, Scenario>& scenarios()
{
    static const std::map<QString, Scenario> table {
        { QStringLiteral("tab-home"), [](Scene&) {} },
        { QStringLiteral("tab-terminal"), [](Scene& s) { s.chooseTab(1); } },
        { QStringLiteral("tab-nettest"), [](Scene& s) { s.chooseTab(2); } },
        { QStringLiteral("tab-tools"), [](Scene& s) { s.chooseTab(3); } },
        { QStringLiteral("tab-options"), [](Scene& s) { s.chooseTab(4); } },
        { QStringLiteral("tab-about"), [](Scene& s) { s.chooseTab(5); } },
        { QStringLiteral("page-note-editor"),
            [](Scene& s) {
                Scene::waitFor(
                    []() { return Registry::tryFind<Qstart>(Qstart::tag) != nullptr; }, "start-up");
                const QList<Row> notes = runTask(queryallDataFromTable(QStringLiteral("todolist")));
                require(!notes.isEmpty(), "seeded notes");
                startDetached(Router::instance().push(QStringLiteral("/todoedit"), notes.first()), "note");
                Scene::waitFor([]() { return Router::instance().depth() == 1; }, "note editor open");
                (void)s;
            } },
        { QStringLiteral("page-search"),
            [](Scene& s) {
                // The page's own search never fires: its clock stands still. The rows are the engine's
                // stand-in.
                std::shared_ptr<Clock> clock = s.clock;
                Router::instance().registerPage(
                    QStringLiteral("/searchpage"), [clock](const QVariant& text) -> QWidget* {
                        return new SearchPage(text.toString(), clock);
                    });
                startDetached(Router::instance().push(QStringLiteral("/searchpage"), QStringLiteral("备份")),
                    "search page");
                Scene::waitFor([]() { return Registry::tryFind<SearchController>(SearchController::tag); },
                    "search page open");
                auto* controller = Registry::find<SearchController>(SearchController::tag);
                controller->resultRows = searchRows();
                Q_EMIT controller->resultsChanged();
                controller->upDataSearchPage();
            } },
        { QStringLiteral("dialog-confirm-delete"),
            [](Scene& s) { confirmDeleteDialog(s.host(), [](DialogLayer*) {}); } },
        { QStringLiteral("dialog-qstart-edit"),
            [](Scene& s) {
                auto* qstart = Registry::find<Qstart>(Qstart::tag);
                Scene::waitFor([qstart]() { return qstart->entries.size() == 3; }, "quick-launch rows");
                qStartEditWindow(s.host(), 1);
            } },
        { QStringLiteral("dialog-term-edit"),
            [](Scene& s) {
                s.chooseTab(1);
                auto* terminal = Registry::find<TerminalController>(TerminalController::tag);
                Scene::waitFor([terminal]() { return terminal->termList.size() == 2; }, "saved logins");
                termEditWindow(s.host(), 0);
            } },
        { QStringLiteral("dialog-result-long"),
            [](Scene& s) {
                auto done = [](QString text) -> QCoro::Task<QString> { co_return text; };
                QString text = QStringLiteral("已成功执行:\n");
                for (int i = 1; i <= 3; ++i) {
                    text += QStringLiteral("netsh interface ip set address name=\"以太网 %1\" source=static "
                                           "address=127.0.10.%1 mask=255.255.255.0 gateway=127.0.10.1 "
                                           "gwmetric=1 store=persistent\n")
                                .arg(i);
                }
                showDialogFuture(s.host(), done(text + QStringLiteral("确定。")));
            } },
        { QStringLiteral("dialog-error"),
            [](Scene& s) { showErrDialog(s.host(), QStringLiteral("配置填写出错,请检查配置!")); } },
        { QStringLiteral("dialog-command"),
            [](Scene& s) {
                s.fakes.setLineDelay(QStringLiteral("ping"), 5);
                cmmdWindow(s.host(), QStringLiteral("ping"), { QStringLiteral("127.0.0.1") });
                Scene::waitFor([]() { return topText("commandText").contains(QStringLiteral("平均 = 0ms")); },
                    "command output");
            } },
        { QStringLiteral("dialog-tcp-test"),
            [](Scene& s) {
                // A loopback address of its own, where nothing listens: the probe fails at once.
                tcpTestWindow(s.host(), QStringLiteral("127.0.0.19"), QStringLiteral("47119"));
                Scene::waitFor([]() { return topText("dialogText").endsWith(QStringLiteral("检测完成...")); },
                    "port test result");
            } },
        { QStringLiteral("dialog-link"),
            [](Scene& s) {
                scenarios().at(QStringLiteral("page-note-editor"))(s);
                Layer* page = Router::instance().top();
                auto* link = page->findChild<QAbstractButton*>(QStringLiteral("linkButton"));
                require(link, "link button");
                link->click();
                Scene::waitFor([]() { return Router::instance().depth() == 2; }, "link dialog open");
            } },
        { QStringLiteral("popup-baud-rates"),
            [](Scene& s) {
                s.chooseTab(1);
                auto* rates = s.window->findChild<QComboBox*>(QStringLiteral("baudRates"));
                require(rates, "baud rate list");
                rates->showPopup();
                Scene::waitFor([rates]() { return rates->view()->isVisible(); }, "baud rates open");
            } },
        { QStringLiteral("focus-quick-test"),
            [](Scene& s) {
                // The keyboard's focus on a button of the quick test panel.
                s.window->activateWindow();
                Scene::waitFor(
                    [&s]() { return QApplication::activeWindow() == s.window.get(); }, "window active");
                auto* ping = s.window->findChild<QAbstractButton*>(QStringLiteral("quickPing"));
                auto* button = s.window->findChild<QAbstractButton*>(QStringLiteral("quickPortTest"));
                require(ping && button, "quick test buttons");
                // Moved there by Tab, as a keyboard user would: a focus set by the program shows no mark.
                ping->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(ping, Qt::Key_Tab);
                Scene::waitFor([button]() { return button->hasFocus(); }, "focus on the port test");
            } },
        { QStringLiteral("theme-states"),
            [](Scene& s) {
                // On a page of its own, drawn as the pages and dialogs are.
                auto* layer = new Layer(s.host());
                layer->setObjectName(QStringLiteral("pageBackground"));
                auto* scroll = new QScrollArea(layer);
                scroll->setWidgetResizable(true);
                scroll->setWidget(controlStates(nullptr));
                (new QVBoxLayout(layer))->addWidget(scroll);
                Router::instance().pushLayer(layer);
            } },
        { QStringLiteral("panel-ping-running"),
            [](Scene& s) {
                s.chooseTab(2);
                // Mid-run: the start line and three replies, then the ping goes on waiting.
                QString replies = QStringLiteral("正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n");
                for (int i = 0; i < 3; ++i) {
                    replies += QStringLiteral("来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n");
                }
                s.fakes.setOutput(QStringLiteral("ping"), QStringEncoder("GBK").encode(replies));
                s.fakes.setHold(QStringLiteral("ping"), 60000);
                // In one piece: how the reads split it would otherwise decide where time stamps stand.
                s.fakes.setOutputInOneWrite(QStringLiteral("ping"));
                auto* controller = Registry::find<NetworktestController>(NetworktestController::tag);
                PingOptions typed;
                typed.target = QStringLiteral("127.0.0.1");
                typed.count = QStringLiteral("4");
                require(controller->startPing(Context(), typed), "ping started");
                Scene::waitFor(
                    [controller]() {
                        return controller->outputText().count(QStringLiteral("来自 127.0.0.1")) == 3;
                    },
                    "ping output");
            } },
        { QStringLiteral("panel-scan-running"),
            [](Scene& s) {
                s.chooseTab(2);
                auto* controller = Registry::find<NetworktestController>(NetworktestController::tag);
                controller->scanPing = true;
                controller->scanTarget = QStringLiteral("127.0.0.1");
                controller->scanEnd = QStringLiteral("127.0.0.254");
                controller->scanRunning = true;
                controller->replaceOutput(QStringLiteral("\n开始扫描 127.0.0.1 - 127.0.0.254\n127.0.0.1 在线\n"
                                                         "127.0.0.2 在线\n127.0.0.3 在线\n127.0.0.10 在线"));
                controller->upStatesan();
                controller->upStateOutPut();
            } },
    };
    return table;
}

} // namespace

Scene::Scene(QSize size)
{
    if (!m_dir.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    m_previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    Registry::clear();
    Router::instance().reset();
    selectedCardIndex = 0;
    findPath(m_dir.path());
    writeFile(m_dir.path() + "/readme/readme.md",
        QStringLiteral(
            "# Varnek\n\n面向网络和系统管理员的桌面工具箱。\n\n- 网卡配置\n- 远程登录\n- 网络检测\n")
            .toUtf8());
    QDir(m_dir.path()).mkpath(QStringLiteral("app"));
    QDir(m_dir.path()).mkpath(QStringLiteral("log"));
    seedDatabase();
    registerControllers();
    Registry::find<IpDataController>(IpDataController::tag)->setCardReader(&seededCards);
    auto* terminal = Registry::find<TerminalController>(TerminalController::tag);
    terminal->setSerialPortLister([]() {
        return QStringList { QStringLiteral("COM1"), QStringLiteral("COM3") };
    });
    Registry::find<NetworktestController>(NetworktestController::tag)->setClock(clock);
    Registry::find<NetworktestController>(NetworktestController::tag)->setPingOs(Os::Windows);
    Registry::find<TestDataControl>(TestDataControl::tag)->setClock(clock);
    Registry::find<TestDataControl>(TestDataControl::tag)->setOs(Os::Windows);
    installDialogReporters();
    registerRoutes();
    window = std::make_unique<MainWindow>();
    window->prepare();
    window->setMinimumSize(QSize(0, 0));
    window->resize(size);
    window->setMinimumSize(MainWindow::minimumWindowSize);
    waitFor([this]() { return window->isVisible(); }, "window shown");
    settle(50);
}

Scene::~Scene()
{
    auto* nettest = Registry::tryFind<NetworktestController>(NetworktestController::tag);
    if (nettest && nettest->pingRunning) {
        nettest->stopProcess();
        waitUntil([nettest]() { return !nettest->pingRunning; }, 3000);
    }
    if (auto* quick = Registry::tryFind<TestDataControl>(TestDataControl::tag)) {
        quick->stopCmmdFunc();
    }
    Router::instance().reset();
    window.reset();
    settle(10);
    setErrorReporter({});
    setInfoReporter({});
    setResultReporter({});
    setBarWindows({}, {});
    try {
        runTask(closeDatabase());
    } catch (const std::exception&) {
        // Nothing of the seeded directory is kept.
    }
    Registry::clear();
    GolibLoader::instance().reset();
    selectedCardIndex = 0;
    settle(10);
    QDir::setCurrent(m_previous);
    findPath(m_previous);
}

void Scene::chooseTab(int index)
{
    window->tabPage()->tabController()->setCurrentIndex(index);
    auto* page = qobject_cast<KeepAliveWrapper*>(window->tabPage()->body()->widget(index));
    waitFor([page]() { return page && page->child(); }, "tab page built");
    // Its panels' first reads are queued behind its making.
    QCoreApplication::sendPostedEvents();
}

void Scene::waitFor(const std::function<bool()>& reached, const char* what, int ms)
{
    require(waitUntil(reached, ms), what);
}

QImage Scene::picture()
{
    QImage last;
    for (int attempt = 0; attempt < 40; ++attempt) {
        settle(attempt == 0 ? 30 : 60);
        QImage now = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Open popups (a drop-down list, a menu) are windows of their own: laid over the picture
        // where they stand.
        QPainter painter(&now);
        for (QWidget* popup : QApplication::topLevelWidgets()) {
            if (popup != window.get() && popup->isVisible() && popup->windowType() == Qt::Popup) {
                painter.drawPixmap(popup->geometry().topLeft() - window->geometry().topLeft(), popup->grab());
            }
        }
        painter.end();
        if (!last.isNull() && now == last) {
            return now;
        }
        last = std::move(now);
    }
    throw std::runtime_error("the screen keeps changing");
}

void Scene::apply(const QString& name)
{
    const auto found = scenarios().find(name);
    if (found == scenarios().end()) {
        throw std::invalid_argument("no screen named " + name.toStdString());
    }
    found->second(*this);
}

QStringList names()
{
    QStringList list;
    for (const auto& [name, scenario] : scenarios()) {
        list << name;
    }
    // Every screen once more in the dark look.
    for (const auto& [name, scenario] : scenarios()) {
        list << name + darkSuffix;
    }
    return list;
}

QList<QSize> sizesOf(const QString& name)
{
    return name.endsWith(darkSuffix) ? QList<QSize> { windowSizes.first() } : windowSizes;
}

QString fileName(const QString& name, QSize size)
{
    return QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height());
}

void prepareApplication(QApplication& app)
{
    // The text cursor stands still, so that a picture does not depend on when it is taken.
    app.setCursorFlashTime(0);
    applyTheme(app);
}

QImage render(const QString& name, QSize size)
{
    const bool dark = name.endsWith(darkSuffix);
    const QString scenario = dark ? name.chopped(darkSuffix.size()) : name;
    if (scenarios().find(scenario) == scenarios().end()) {
        throw std::invalid_argument("no screen named " + name.toStdString());
    }
    const ThemeChoice light { defaultSeed, Appearance::Light };
    applyThemeChoice(dark ? ThemeChoice { defaultSeed, Appearance::Dark } : light);
    QImage picture;
    {
        Scene scene(size);
        scene.apply(scenario);
        picture = scene.picture();
    }
    applyThemeChoice(light);
    return picture;
}

Comparison compare(const QImage& actual, const QImage& reference, QImage* difference)
{
    // Anti-aliased edges may shift a little between font and raster versions: a pixel counts as changed
    // when a channel moved by more than channelTolerance, and a few changed pixels are let pass.
    constexpr int channelTolerance = 16;
    constexpr int pixelTolerance = 30;
    Comparison result;
    if (actual.size() != reference.size()) {
        result.reason = QStringLiteral("size %1x%2, reference %3x%4")
                            .arg(actual.width())
                            .arg(actual.height())
                            .arg(reference.width())
                            .arg(reference.height());
        return result;
    }
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    if (difference) {
        *difference = b;
        QPainter pale(difference);
        pale.fillRect(difference->rect(), QColor(255, 255, 255, 200));
    }
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (lineA[x] == lineB[x]) {
                continue;
            }
            const int d = std::max({ std::abs(qRed(lineA[x]) - qRed(lineB[x])),
                std::abs(qGreen(lineA[x]) - qGreen(lineB[x])), std::abs(qBlue(lineA[x]) - qBlue(lineB[x])) });
            result.largestChannelDifference = std::max(result.largestChannelDifference, d);
            if (d <= channelTolerance) {
                continue;
            }
            ++result.differingPixels;
            if (difference) {
                difference->setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    result.same = result.differingPixels <= pixelTolerance;
    if (!result.same) {
        result.reason = QStringLiteral("%1 pixels differ, by up to %2 in a channel")
                            .arg(result.differingPixels)
                            .arg(result.largestChannelDifference);
    }
    return result;
}

} // namespace screens
