#include "page/layout/textpieces.h"

#include "theme/themedata.h"

#include <QEvent>
#include <QtMath>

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
    setFixedHeight(height);
    // The theme's colour and small size for messages under fields.
    setFont(themeFont(smallTextSize));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(fieldMessageColor));
    setPalette(palette);
}

TextLabel* panelTitle(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, parent);
    label->setObjectName(QStringLiteral("panelTitle"));
    label->setFont(titleFont());
    return label;
}

QLabel* optionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = themeFont();
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}
