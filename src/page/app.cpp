#include "page/app.h"

#include "page/config/hotkeyconfig.h"
#include "page/config/themeconfig.h"
#include "page/homepage/nettest.h"
#include "page/layout/dialogs.h"
#include "page/layout/logo.h"
#include "page/layout/router.h"
#include "page/route.h"
#include "page/tab.h"
#include "tools/context.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/searchbar.h"
#include "tools/controllers/startup.h"
#include "tools/registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QString());
    // The task bar and the window switcher show the program's mark.
    setWindowIcon(logoIcon());
    // Frameless from the start: changing window flags later re-parents the window, which restyles
    // every widget in it. prepare() asks for it again in its place, which then changes nothing.
    setWindowFlag(Qt::FramelessWindowHint, true);
    // The tab page fills the window and is the host the pages and dialogs are laid over.
    m_tabPage = new TabPage(this);
    setCentralWidget(m_tabPage);
    Router::instance().setHost(m_tabPage);
}

void MainWindow::prepare()
{
    if (!isFullScreen() && (isMaximized() || isMinimized())) {
        showNormal();
        hide();
    }
    resize(initialSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.topLeft() + QPoint((area.width() - width()) / 2, (area.height() - height()) / 2));
    }
    setWindowFlag(Qt::FramelessWindowHint, true);
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
    setMinimumSize(minimumWindowSize);
}

void MainWindow::bringToFront()
{
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
}

void installDialogReporters()
{
    setErrorReporter(
        [](QObject* page, const QString& message) { showErrDialog(qobject_cast<QWidget*>(page), message); });
    setInfoReporter(
        [](QObject* page, const QString& text) { updateDialog(qobject_cast<QWidget*>(page), text); });
    setResultReporter([](QObject* page, QCoro::Task<QString> pending) {
        showDialogFuture(qobject_cast<QWidget*>(page), std::move(pending));
    });
    // The command bar's "cmd" opens the same windows as the quick test panel.
    setBarWindows(
        [](Context context, QString program, QStringList arguments) {
            cmmdWindow(qobject_cast<QWidget*>(context.page()), std::move(program), std::move(arguments));
        },
        [](Context context, QString host, QString port) {
            tcpTestWindow(qobject_cast<QWidget*>(context.page()), std::move(host), std::move(port));
        });
}

MyApp::MyApp()
{
    installDialogReporters();
    registerRoutes();
    m_window = std::make_unique<MainWindow>();
    m_window->prepare();
    if (auto* config = Registry::tryFind<ConfigController>(ConfigController::tag)) {
        installStoredTheme(config, m_window.get());
        installStoredHotkey(config, m_window.get());
    }
}

MyApp::~MyApp()
{
    m_window.reset();
    // Nothing is left to show a message in; what comes now goes to the log.
    setErrorReporter({});
    setInfoReporter({});
    setResultReporter({});
    setBarWindows({}, {});
    stopProgram();
}
