#include "page/homepage/netcardinfo.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/layout/textpieces.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/registry.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QString connected = QStringLiteral("已连接");
const QColor connectedEntry(0xFFA5D6A7);
const QColor otherEntry(0xFFEF9A9A);
constexpr int entryHeight = 25;
constexpr int listHeight = 200;

// The card selector. Its entries are drawn as list items, which keep their own colours: the selector's
// menu-like entries would take its status-coloured text. Setting that delegate makes the popup and its
// list at once, so it is set when the popup first opens, which is the only place the entries are drawn.
class CardSelector : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        if (!m_listDelegate) {
            m_listDelegate = true;
            setItemDelegate(new QStyledItemDelegate(this));
        }
        QComboBox::showPopup();
    }

private:
    bool m_listDelegate = false;
};

// One line of selectable text, cut with an ellipsis when it does not fit.
QLabel* valueLabel(QLabel* label, const QString& key)
{
    label->setObjectName(QStringLiteral("cardDetail_") + key);
    label->setTextFormat(Qt::PlainText);
    selectableOnDemand(label, Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// The card's content: rows with a thin line above each detail row, drawn here rather than made of
// line widgets.
class CardBody : public QWidget {
public:
    using QWidget::QWidget;
    // A line of 1 across the body where the item stands.
    void addLine(QVBoxLayout* rows)
    {
        rows->addSpacing(1);
        m_lines.append(rows->itemAt(rows->count() - 1));
    }
    // A fixed text of the body, drawn by it.
    void addText(QBoxLayout* row, const QString& text, int width = -1)
    {
        auto* item = new TextItem(this, text, width);
        row->addItem(item);
        m_texts.append(item);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const QLayoutItem* line : std::as_const(m_lines)) {
            const QRect at = line->geometry();
            painter.fillRect(QRect(at.left(), at.top(), at.width(), 1), themeColors().outlineVariant);
        }
        drawTextItems(painter, m_texts);
    }

private:
    QList<QLayoutItem*> m_lines;
    QList<TextItem*> m_texts;
};

} // namespace

NetCardinfoWindow::NetCardinfoWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::find<IpDataController>(IpDataController::tag))
{
    setFixedSize(panelSize);
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("网卡信息"), 6);

    // The panel keeps its size; what does not fit scrolls sideways.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_scroll, 1);

    bindUpdates(this, m_controller, { QStringLiteral("ipinfo") }, [this]() { refresh(); });
    // The body is built when the panel first shows: the card read started then usually ends at once and
    // would replace a body built here before anybody saw it.
}

void NetCardinfoWindow::showEvent(QShowEvent* event)
{
    if (!m_shown) {
        m_shown = true;
        m_controller->refreshCards();
        // A read that failed or has not ended yet leaves the controller's cards as they were.
        if (!m_scroll->widget()) {
            refresh();
        }
    }
    QWidget::showEvent(event);
}

void NetCardinfoWindow::refresh()
{
    // The old body may be the sender of the signal that led here (a choice in its selector).
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setScrollContent(m_scroll, buildBody());
}

void NetCardinfoWindow::choose(int entry)
{
    const auto* selector = qobject_cast<QComboBox*>(sender());
    if (!selector || entry < 0) {
        return;
    }
    m_controller->chooseCard(selector->itemData(entry).toString().toInt());
}

QWidget* NetCardinfoWindow::buildBody()
{
    const ColorScheme& c = themeColors();
    const CardRecord chosen = m_controller->chosenCard();
    const bool chosenConnected = chosen.value(QStringLiteral("status")) == connected;
    const QColor mark(chosenConnected ? cardConnectedColor : cardOtherColor);

    // Every widget is made in its parent: one moved into a parent later is restyled again.
    // The outlined card itself, made in the scroll area's viewport where it is shown.
    auto* body = new CardBody(m_scroll->viewport());
    auto* rows = outlinedCard<QVBoxLayout>(body, QMargins(12, 8, 12, 8), 3);

    auto* top = new QHBoxLayout;
    rows->addLayout(top);
    top->setSpacing(6);
    body->addText(top, QStringLiteral("选择网卡"));
    auto* icon = new QLabel(body);
    icon->setObjectName(QStringLiteral("cardStatusIcon"));
    icon->setPixmap(materialPixmap(QStringLiteral("circle"), 18, mark, devicePixelRatio()));
    top->addWidget(icon);

    // Made anew at each build, so that the chosen card is its initial selection.
    auto* selector = new CardSelector(body);
    selector->setObjectName(QStringLiteral("cardSelector"));
    selector->setFixedWidth(400);
    selector->setMaxVisibleItems(listHeight / entryHeight);
    // The current entry is marked by the list's selection.
    // Its text takes the mark's colour (theme style, #cardSelector).
    selector->setProperty("connected", chosenConnected);
    for (const CardRecord& card : std::as_const(m_controller->cards)) {
        const QString status = card.value(QStringLiteral("status"));
        selector->addItem(
            card.value(QStringLiteral("cardname")) + QStringLiteral("               ||当前状态: ") + status,
            card.value(QStringLiteral("listindex")));
        const int entry = selector->count() - 1;
        selector->setItemData(entry, status == connected ? connectedEntry : otherEntry, Qt::BackgroundRole);
        // On-surface text on the light green and red: the status colour of the closed selector
        // would not read on them.
        selector->setItemData(entry, c.onSurface, Qt::ForegroundRole);
        selector->setItemData(entry, QSize(0, entryHeight), Qt::SizeHintRole);
    }
    selector->setCurrentIndex(selector->findData(QString::number(selectedCardIndex)));
    connect(selector, &QComboBox::activated, this, &NetCardinfoWindow::choose);
    top->addWidget(selector);

    auto* refreshButton = new QPushButton(
        materialIcon(QStringLiteral("refresh"), 18, c.primary), QStringLiteral("刷新"), body);
    refreshButton->setObjectName(QStringLiteral("cardRefreshButton"));
    connect(refreshButton, &QPushButton::clicked, m_controller, &IpDataController::refreshCards);
    top->addWidget(refreshButton);
    top->addStretch();

    const QList<std::pair<QString, QString>> details {
        { QStringLiteral("设备名称:"), QStringLiteral("description") },
        { QStringLiteral("IP地址:"), QStringLiteral("ipaddress") },
        { QStringLiteral("子网掩码:"), QStringLiteral("mask") },
        { QStringLiteral("默认网关:"), QStringLiteral("gateway") },
        { QStringLiteral("主DNS:"), QStringLiteral("dns1") },
        { QStringLiteral("备DNS:"), QStringLiteral("dns2") },
        { QStringLiteral("配置方式:"), QStringLiteral("dncpEable") },
    };
    for (const auto& [label, key] : details) {
        body->addLine(rows);
        auto* row = new QHBoxLayout;
        rows->addLayout(row);
        body->addText(row, label, 80);
        const QString value = chosen.value(key);
        row->addWidget(valueLabel(key == QLatin1String("description") ? new ElidedLabel(value, body)
                                                                      : new QLabel(value, body),
                           key),
            1);
    }
    rows->addStretch();
    return body;
}
