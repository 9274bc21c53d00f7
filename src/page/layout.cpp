#include "page/layout.h"

#include "page/route.h"
#include "theme/themedata.h"
#include "tools/tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// A dialog over a dimmed window: a click on the dimmed part closes it like "确定".
class DialogLayer : public Layer {
public:
    explicit DialogLayer(QWidget* host)
        : Layer(host)
    {
        setObjectName(QStringLiteral("dialogBarrier"));
        frame = new QWidget(this);
        frame->setObjectName(QStringLiteral("dialogFrame"));
        frame->setAttribute(Qt::WA_StyledBackground);
        auto* outer = new QVBoxLayout(this);
        outer->addStretch();
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(frame);
        row->addStretch();
        outer->addLayout(row);
        outer->addStretch();
    }

    QWidget* frame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.54)));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!frame->geometry().contains(event->position().toPoint()) && Router::instance().top() == this) {
            Router::instance().back();
        }
        event->accept();
    }
};

// The frame shared by the error, information and command-result dialogs.
struct InfoDialog {
    DialogLayer* layer;
    QLabel* text;
};

InfoDialog buildInfoDialog(const QString& text)
{
    Router& router = Router::instance();
    auto* layer = new DialogLayer(router.host());
    auto* layout = new QVBoxLayout(layer->frame);
    layout->setContentsMargins(24, 14, 24, 14);

    auto* title = new QLabel(QStringLiteral("当前信息"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(themeFont(24));
    title->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(title);

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("dialogTextBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("dialogText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setContextMenuPolicy(Qt::DefaultContextMenu);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setScrollContent(scroll, label);
    scroll->setObjectName(QStringLiteral("dialogScroll"));
    boxLayout->addWidget(scroll);
    layout->addWidget(box, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("dialogOk"));
    QObject::connect(ok, &QPushButton::clicked, &router, &Router::back);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    // Wide enough to read, never taller than the window.
    const QSize hostSize = router.host() ? router.host()->size() : QSize(1280, 720);
    layer->frame->setMinimumWidth(qMin(560, hostSize.width() - 40));
    layer->frame->setMaximumSize(qMax(320, hostSize.width() - 80), qMax(200, hostSize.height() - 80));
    label->setMinimumWidth(qMin(480, hostSize.width() - 120));
    scroll->setMinimumHeight(qMin(label->heightForWidth(480) + 4, qMax(60, hostSize.height() - 280)));
    return { layer, label };
}

void showInfo(const QString& text)
{
    InfoDialog dialog = buildInfoDialog(text);
    Router::instance().pushLayer(dialog.layer);
}

QCoro::Task<void> followOperation(QPointer<QLabel> label, QCoro::Task<QString> operation)
{
    QString shown;
    try {
        shown = co_await std::move(operation);
    } catch (const std::exception& error) {
        shown = errorPrefix + QString::fromUtf8(error.what());
    } catch (...) {
        shown = errorPrefix + QStringLiteral("unknown error");
    }
    // The dialog may have been closed meanwhile; the outcome is then dropped.
    if (label) {
        label->setText(shown);
        if (auto* scroll = qobject_cast<QScrollArea*>(
                label->parentWidget() ? label->parentWidget()->parentWidget() : nullptr)) {
            const QSize hostSize
                = Router::instance().host() ? Router::instance().host()->size() : QSize(1280, 720);
            scroll->setMinimumHeight(
                qMin(label->heightForWidth(label->width() > 0 ? label->width() : 480) + 4,
                    qMax(60, hostSize.height() - 280)));
        }
    }
}

} // namespace

void showErrDialog(QWidget*, const QString& message)
{
    showInfo(errorPrefix + message);
}

void updateDialog(QWidget*, const QString& text)
{
    showInfo(text);
}

void showDialogFuture(QWidget*, QCoro::Task<QString> operation)
{
    InfoDialog dialog = buildInfoDialog(runningText);
    Router::instance().pushLayer(dialog.layer);
    startDetached(followOperation(QPointer<QLabel>(dialog.text), std::move(operation)), "command result");
}

void confirmDeleteDialog(QWidget*, std::function<void()> onConfirm)
{
    Router& router = Router::instance();
    auto* layer = new DialogLayer(router.host());
    layer->frame->setObjectName(QStringLiteral("confirmFrame"));
    auto* layout = new QVBoxLayout(layer->frame);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* title = new QLabel(QStringLiteral("确认删除"));
    title->setFont(themeFont(24));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(title);
    auto* text = new QLabel(QStringLiteral("点击确定删除,取消返回"));
    text->setAlignment(Qt::AlignCenter);
    text->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(text);
    layout->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("confirmOk"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(8);
    layer->frame->setMinimumWidth(280);
    QObject::connect(cancel, &QPushButton::clicked, &router, &Router::back);
    QObject::connect(ok, &QPushButton::clicked, layer, [onConfirm]() { onConfirm(); });
    router.pushLayer(layer);
}

KeepAliveWrapper::KeepAliveWrapper(std::function<QWidget*(QWidget*)> child, bool keepAlive, QWidget* parent)
    : QWidget(parent)
    , m_factory(std::move(child))
    , m_keepAlive(keepAlive)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void KeepAliveWrapper::build()
{
    if (!m_child && m_factory) {
        m_child = m_factory(this);
        layout()->addWidget(m_child);
    }
}

void KeepAliveWrapper::showEvent(QShowEvent* event)
{
    build();
    QWidget::showEvent(event);
}

namespace {
QWidget* transparentContent(QLayout* layout)
{
    auto* content = new QWidget;
    content->setLayout(layout);
    return content;
}
} // namespace

ScrollRow::ScrollRow(
    const QList<QWidget*>& children, QMargins padding, Qt::Alignment mainAxisAlignment, QWidget* parent)
    : QScrollArea(parent)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    layout->setAlignment(mainAxisAlignment | Qt::AlignTop);
    for (QWidget* child : children) {
        layout->addWidget(child, 0, Qt::AlignTop);
    }
    if (mainAxisAlignment & Qt::AlignLeft) {
        layout->addStretch();
    }
    setScrollContent(this, transparentContent(layout));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ScrollRow::sizeHint() const
{
    QSize content = widget() ? widget()->sizeHint() : QSize();
    return { content.width(), content.height() + horizontalScrollBar()->sizeHint().height() };
}

QSize ScrollRow::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

ScrollColumn::ScrollColumn(const QList<QWidget*>& children, QMargins padding, QWidget* parent)
    : QScrollArea(parent)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    for (QWidget* child : children) {
        layout->addWidget(child);
    }
    layout->addStretch();
    setScrollContent(this, transparentContent(layout));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QRectF FullWidthTrackShape::getPreferredRect(
    const QRectF& parentBox, qreal trackHeight, QPointF offset, bool, bool)
{
    return QRectF(
        offset.x(), offset.y() + (parentBox.height() - trackHeight) / 2, parentBox.width(), trackHeight);
}

namespace {

class SelectOnDemand : public QObject {
public:
    SelectOnDemand(QLabel* label, Qt::TextInteractionFlags flags)
        : QObject(label)
        , m_flags(flags)
    {
        label->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseButtonPress:
        case QEvent::ContextMenu: {
            // Set before the label handles the event, so that this very press starts a selection.
            auto* label = static_cast<QLabel*>(watched);
            label->removeEventFilter(this);
            label->setTextInteractionFlags(m_flags);
            // The focus a click gives was decided before the label took the flags (and with them a
            // focus policy): give it as the click would have.
            if (event->type() == QEvent::MouseButtonPress && label->focusPolicy() & Qt::ClickFocus) {
                label->setFocus(Qt::MouseFocusReason);
            }
            deleteLater();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    Qt::TextInteractionFlags m_flags;
};

} // namespace

void setScrollContent(QScrollArea* area, QWidget* content)
{
    area->setWidget(content);
    content->setAutoFillBackground(false);
}

void selectableOnDemand(QLabel* label, Qt::TextInteractionFlags flags)
{
    new SelectOnDemand(label, flags);
}

StaticLine::StaticLine(const QString& text)
    : m_text(text)
{
    m_text.setTextFormat(Qt::PlainText);
    m_text.setPerformanceHint(QStaticText::AggressiveCaching);
}

void StaticLine::prepare(const QFont& font) const
{
    if (!m_prepared || font != m_font) {
        m_text.prepare(QTransform(), font);
        m_font = font;
        m_prepared = true;
    }
}

QSize StaticLine::size(const QFont& font) const
{
    prepare(font);
    const QSizeF size = m_text.size();
    return { qCeil(size.width()), qMax(qCeil(size.height()), QFontMetrics(font).height()) };
}

void StaticLine::draw(QPainter& painter, const QRect& area, Qt::Alignment alignment, const QFont& font,
    const QColor& color) const
{
    prepare(font);
    painter.setFont(font);
    painter.setPen(color);
    const QSizeF size = m_text.size();
    const qreal x
        = alignment & Qt::AlignHCenter ? area.left() + (area.width() - size.width()) / 2 : area.left();
    painter.drawStaticText(QPointF(x, area.top() + (area.height() - size.height()) / 2), m_text);
}

TextItem::TextItem(QWidget* owner, const QString& text, int width)
    : m_owner(owner)
    , m_line(text)
    , m_width(width)
{
}

QSize TextItem::sizeHint() const
{
    const QSize size = m_line.size(m_owner->font());
    return { m_width >= 0 ? m_width : size.width(), size.height() };
}

void TextItem::draw(QPainter& painter) const
{
    m_line.draw(
        painter, m_geometry, Qt::AlignLeft, m_owner->font(), m_owner->palette().color(QPalette::WindowText));
}

void drawTextItems(QPainter& painter, const QList<TextItem*>& items)
{
    for (const TextItem* item : items) {
        item->draw(painter);
    }
}

TextLabel::TextLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_line(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text);
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize TextLabel::sizeHint() const
{
    return m_line.size(font()).grownBy(contentsMargins());
}

void TextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_line.draw(painter, contentsRect(), m_alignment, font(), palette().color(foregroundRole()));
}

void TextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
    , m_full(text)
{
    setTextFormat(Qt::PlainText);
    setToolTip(text);
    setMinimumWidth(40);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(text);
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
}

FieldMessage::FieldMessage(int height, QWidget* parent)
    : QLabel(parent)
{
    setProperty("fieldMessage", true);
    setFixedHeight(height);
}

TextLabel* panelTitle(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, parent);
    label->setObjectName(QStringLiteral("panelTitle"));
    label->setFont(titleFont());
    return label;
}

LogoMark::LogoMark(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
}

void LogoMark::paintEvent(QPaintEvent*)
{
    // A rounded square in the primary colour holding a stylised "V" of two strokes over a network of
    // three nodes.
    const ColorScheme& c = themeColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(width(), height());
    QRectF box(0, 0, s, s);
    QPainterPath path;
    path.addRoundedRect(box.adjusted(1, 1, -1, -1), s * 0.22, s * 0.22);
    p.fillPath(path, c.primary);
    QPen pen(c.onPrimary, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF left(s * 0.25, s * 0.28), bottom(s * 0.5, s * 0.74), right(s * 0.75, s * 0.28);
    p.drawPolyline(QList<QPointF> { left, bottom, right });
    p.setPen(Qt::NoPen);
    p.setBrush(c.primaryContainer);
    for (const QPointF& node : { left, bottom, right }) {
        p.drawEllipse(node, s * 0.075, s * 0.075);
    }
}

void twoColumns(QWidget* page, QWidget* left, QWidget* right)
{
    auto* layout = new QHBoxLayout(page);
    // A little air between the window's edge, the two columns and their panels.
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(16);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
}

Columns twoScrollColumns(QWidget* page)
{
    Columns columns { new ScrollColumn({}, {}, page), new ScrollColumn({}, {}, page) };
    twoColumns(page, columns.left, columns.right);
    return columns;
}

void ScrollColumn::addPanel(QWidget* panel)
{
    auto* layout = static_cast<QVBoxLayout*>(widget()->layout());
    // Before the closing stretch.
    layout->insertWidget(layout->count() - 1, panel);
}
