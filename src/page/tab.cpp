#include "page/tab.h"

#include "page/about.h"
#include "page/config.h"
#include "page/home.h"
#include "page/layout/buttons.h"
#include "page/layout/containers.h"
#include "page/layout/router.h"
#include "page/layout/textpieces.h"
#include "page/networktest.h"
#include "page/terminal.h"
#include "page/tools.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/startup.h"
#include "tools/registry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

void startWindowMove(QWidget* widget)
{
    if (QWindow* handle = widget->window()->windowHandle()) {
        handle->startSystemMove();
    }
}

TabStrip::TabStrip(QWidget* parent)
    : QTabBar(parent)
{
    setObjectName(QStringLiteral("tabStrip"));
    setExpanding(false);
    setUsesScrollButtons(true);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setIconSize(QSize(18, 18));
    setFont(themeFont(tabTextSize));
    setAttribute(Qt::WA_Hover);
}

namespace {
// A tab: 18 of padding around its icon and text (and 6 more on each side of the text's room, as Qt
// lays tabs out), the selection line under them, and this much of the strip below the line.
constexpr QMargins tabPadding(24, 6, 24, 6);
constexpr int iconLeft = 18;
constexpr int iconGap = 4;
constexpr int indicatorHeight = 3;
constexpr int tabMarginBelow = 5;
} // namespace

QSize TabStrip::tabSizeHint(int index) const
{
    // Keyed by the text the bar holds at the moment: it swaps in a shortened text to measure a minimum.
    const QString text = tabText(index);
    auto it = m_sizes.constFind(text);
    if (it == m_sizes.constEnd()) {
        const QFontMetrics metrics = fontMetrics();
        const QSize textSize = metrics.size(Qt::TextShowMnemonic, text);
        const QSize icon = iconSize();
        it = m_sizes.insert(text,
            QSize(textSize.width() + icon.width() + iconGap + tabPadding.left() + tabPadding.right(),
                std::max(textSize.height(), icon.height()) + tabPadding.top() + tabPadding.bottom()
                    + indicatorHeight + tabMarginBelow));
    }
    return *it;
}

void TabStrip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_sizes.clear();
    }
    QTabBar::changeEvent(event);
}

bool TabStrip::event(QEvent* event)
{
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter
        || event->type() == QEvent::HoverLeave) {
        const int hovered = event->type() == QEvent::HoverLeave
            ? -1
            : tabAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
    }
    return QTabBar::event(event);
}

void TabStrip::paintEvent(QPaintEvent* event)
{
    const ColorScheme& c = themeColors();
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(c.onPrimary);
    const QSize icon = iconSize();
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        if (!tab.intersects(event->rect())) {
            continue;
        }
        const QRect box = tab.adjusted(0, 0, 0, -tabMarginBelow);
        if (i == m_hovered) {
            painter.fillRect(box, QColor(255, 255, 255, 30));
        }
        if (i == currentIndex()) {
            painter.fillRect(
                QRect(box.left(), box.bottom() - indicatorHeight + 1, box.width(), indicatorHeight),
                c.onPrimary);
        }
        const QRect contents = box.adjusted(
            tabPadding.left(), tabPadding.top(), -tabPadding.right(), -tabPadding.bottom() - indicatorHeight);
        // The icon stands at the padding's inner edge, the text is centred in what follows it.
        tabIcon(i).paint(&painter,
            QRect(box.left() + iconLeft, contents.center().y() - icon.height() / 2, icon.width(),
                icon.height()));
        painter.drawText(contents.adjusted(icon.width() + iconGap, 0, 0, 0),
            Qt::AlignCenter | Qt::TextShowMnemonic, tabText(i));
        // Reached with the keyboard, the current tab is outlined.
        if (i == currentIndex() && hasFocus()) {
            painter.save();
            painter.setPen(QPen(c.onPrimary, 1, Qt::DotLine));
            painter.drawRect(box.adjusted(2, 2, -3, -indicatorHeight - 2));
            painter.restore();
        }
    }
}

void TabStrip::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPos = event->position().toPoint();
    QTabBar::mousePressEvent(event);
}

void TabStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed
        && (event->position().toPoint() - m_pressPos).manhattanLength()
            >= QApplication::startDragDistance()) {
        m_pressed = false;
        startWindowMove(this);
        return;
    }
    QTabBar::mouseMoveEvent(event);
}

void TabStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

namespace {

// The window's buttons have no tool tip; screen readers name them by what they do.
QToolButton* windowButton(const QString& icon, const QString& name, const QString& spoken, QWidget* parent)
{
    QToolButton* button = iconButton(name, icon, 24, themeColors().onPrimary, {}, parent);
    button->setFixedSize(28, 28);
    button->setAccessibleName(spoken);
    return button;
}

} // namespace

TitleBar::TitleBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(80);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 2, 0, 0);
    auto* title = new TextLabel(QStringLiteral("Varnek"));
    title->setObjectName(QStringLiteral("windowTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(themeFont(tabTextSize));
    QPalette onBar = title->palette();
    onBar.setColor(QPalette::WindowText, themeColors().onPrimary);
    title->setPalette(onBar);
    // Keeps the title centred: as wide on the left as the buttons are on the right.
    top->addSpacing(3 * 38);
    top->addWidget(title, 1);
    QToolButton* minimize = windowButton(
        QStringLiteral("minimize"), QStringLiteral("minimizeButton"), QStringLiteral("最小化"), this);
    QToolButton* maximize = windowButton(
        QStringLiteral("aspect_ratio"), QStringLiteral("maximizeButton"), QStringLiteral("最大化"), this);
    QToolButton* close
        = windowButton(QStringLiteral("close"), QStringLiteral("closeButton"), QStringLiteral("关闭"), this);
    for (QToolButton* button : { minimize, maximize, close }) {
        top->addWidget(button);
        top->addSpacing(10);
    }
    connect(minimize, &QToolButton::clicked, this, [this]() { window()->showMinimized(); });
    connect(maximize, &QToolButton::clicked, this, [this]() {
        QWidget* w = window();
        if (w->isMaximized()) {
            w->showNormal();
        } else {
            w->showMaximized();
        }
    });
    connect(close, &QToolButton::clicked, this, [this]() { window()->close(); });
    layout->addLayout(top, 1);

    m_tabs = new TabStrip(this);
    layout->addWidget(m_tabs, 0, Qt::AlignLeft | Qt::AlignBottom);
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        startWindowMove(this);
    }
    event->accept();
}

// A double click on the bar does nothing (it does not maximise).
void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

TabPage::TabPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabPage"));
    // The program's start-up work, before the first build; none of it is awaited.
    startProgram(Context(this));
    ConfigController* config = Registry::find<ConfigController>(ConfigController::tag);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar(this);
    _tabController = m_titleBar->tabs();
    layout->addWidget(m_titleBar);

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);

    struct Tab {
        const char* text;
        const char* icon;
        std::function<QWidget*(QWidget*)> page;
    };
    const QList<Tab> tabs = {
        { "快速开始", "home_outlined", [](QWidget* parent) -> QWidget* { return new HomePage(parent); } },
        { "远程工具", "terminal", [](QWidget* parent) -> QWidget* { return new Terminal(parent); } },
        { "检测工具", "network_check", [](QWidget* parent) -> QWidget* { return new NetWorkTest(parent); } },
        { "小工具", "construction", [](QWidget* parent) -> QWidget* { return new ToolsPage(parent); } },
        { "选项", "settings",
            [config](QWidget* parent) -> QWidget* { return new ConfigPage(config, parent); } },
        { "关于", "info_outline",
            [config](QWidget* parent) -> QWidget* { return new AboutPage(config, parent); } },
    };
    const QColor onPrimary = themeColors().onPrimary;
    for (const Tab& tab : tabs) {
        _tabController->addTab(
            materialIcon(QString::fromLatin1(tab.icon), 18, onPrimary), QString::fromUtf8(tab.text));
        m_body->addWidget(new KeepAliveWrapper(tab.page, true));
    }
    _tabController->setCurrentIndex(0);
    m_body->setCurrentIndex(0);
    // The first tab is on screen from the start: built now, it is shown, polished, laid out and painted
    // with the window in its first frame instead of appearing in a later one.
    static_cast<KeepAliveWrapper*>(m_body->widget(0))->build();
    connect(_tabController, &QTabBar::currentChanged, m_body, &QStackedWidget::setCurrentIndex);
    addKeys();
}

void TabPage::addKeys()
{
    // Only for the main page: over a page or a dialog the keys belong to what is on top.
    const auto onMainPage = []() { return Router::instance().depth() == 0; };
    for (int tab = 0; tab < tabCount; ++tab) {
        auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + tab)), this);
        connect(key, &QShortcut::activated, this, [this, tab, onMainPage]() {
            if (onMainPage()) {
                _tabController->setCurrentIndex(tab);
            }
        });
    }
    auto* commandBar = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(commandBar, &QShortcut::activated, this, [this, onMainPage]() {
        if (!onMainPage()) {
            return;
        }
        _tabController->setCurrentIndex(0);
        if (auto* field = m_body->widget(0)->findChild<QWidget*>(QStringLiteral("searchBarField"))) {
            field->setFocus(Qt::ShortcutFocusReason);
        }
    });
}
