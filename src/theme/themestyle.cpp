#include "theme/themestyle.h"

#include "theme/themedata.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <unordered_map>

namespace {

// One control's box, as a style sheet rule would give it: border, fill, text colour, padding and
// corner radius. An invalid fill is transparent; an invalid text colour leaves the palette's.
struct Box {
    int border = 0;
    QColor borderColor;
    QColor fill;
    QColor text;
    QMargins padding;
    int radius = 0;

    QMargins inset() const { return padding + QMargins(border, border, border, border); }
};

bool named(const QWidget* widget, QLatin1String name)
{
    return widget && widget->objectName() == name;
}

bool within(const QWidget* widget, QLatin1String name)
{
    for (; widget; widget = widget->parentWidget()) {
        if (named(widget, name)) {
            return true;
        }
    }
    return false;
}

bool enabled(const QStyleOption* option)
{
    return option->state & QStyle::State_Enabled;
}

Box buttonBox(const QWidget* widget, QStyle::State state)
{
    const ColorScheme& c = themeColors();
    Box box;
    box.radius = 16;
    box.padding = QMargins(14, 6, 14, 6);
    const bool on = state & QStyle::State_Enabled;
    if (named(widget, QLatin1String("filledButton"))) {
        box.fill = on ? c.primary : c.disabledOutline;
        box.text = on ? c.onPrimary : c.disabledContent;
        return box;
    }
    box.border = 1;
    box.borderColor = c.outlineVariant;
    box.text = c.primary;
    if (widget && widget->property("emphasis").toBool()) {
        box.border = 2;
        box.borderColor = c.primary;
    } else if (widget && widget->property("tone").toString() == QLatin1String("secondary")) {
        box.border = 2;
        box.borderColor = box.text = c.secondary;
    }
    if (!on) {
        box.border = 1;
        box.borderColor = c.disabledOutline;
        box.text = c.disabledContent;
    } else if (state & QStyle::State_Sunken) {
        box.fill = c.secondaryContainer;
    } else if (state & QStyle::State_MouseOver) {
        box.fill = c.primaryContainer;
    }
    return box;
}

Box toolButtonBox(const QWidget* widget, QStyle::State state)
{
    const ColorScheme& c = themeColors();
    const bool hover
        = (state & QStyle::State_Enabled) && (state & (QStyle::State_MouseOver | QStyle::State_Sunken));
    Box box;
    if (widget && qobject_cast<const QTabBar*>(widget->parentWidget())) {
        // The tab strip's scroll arrows, on the title bar's colour.
        box.fill = hover ? QColor(255, 255, 255, 40) : c.primary;
        box.text = c.onPrimary;
        box.radius = 4;
        return box;
    }
    if (within(widget, QLatin1String("titleBar"))) {
        box.radius = 4;
        box.text = c.onPrimary;
        if (hover) {
            box.fill = QColor(255, 255, 255, 40);
        }
        return box;
    }
    box.radius = 16;
    box.padding = QMargins(4, 4, 4, 4);
    if (named(widget, QLatin1String("todoAdd"))) {
        box.border = 1;
        box.borderColor = c.primary;
        box.radius = 8;
    }
    if (hover) {
        box.fill = c.primaryContainer;
    }
    return box;
}

Box fieldBox(const QWidget* widget, QStyle::State state)
{
    const ColorScheme& c = themeColors();
    Box box;
    box.border = 1;
    box.borderColor = c.outlineVariant;
    box.fill = c.surface;
    box.radius = 6;
    box.padding = QMargins(6, 4, 6, 4);
    if (widget && widget->property("commandField").toBool()) {
        box.fill = c.surfaceVariant;
        box.radius = 12;
        box.padding = QMargins(10, 4, 10, 4);
    }
    if (!(state & QStyle::State_Enabled)) {
        box.fill = c.disabledContainer;
        box.borderColor = c.disabledOutline;
    } else if (state & QStyle::State_HasFocus) {
        box.border = 2;
        box.borderColor = c.primary;
    }
    return box;
}

Box comboBox(QStyle::State state)
{
    const ColorScheme& c = themeColors();
    Box box;
    box.border = 1;
    box.radius = 6;
    box.padding = QMargins(8, 4, 8, 4);
    const bool on = state & QStyle::State_Enabled;
    box.fill = on ? c.surface : c.disabledContainer;
    box.borderColor = on ? c.outlineVariant : c.disabledOutline;
    return box;
}

// The drop-down part of a box: as wide as its arrow, at the right inside the border.
constexpr int dropDownWidth = 20;

void paintOutline(QPainter* painter, const QRectF& rect, const Box& box)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal half = box.border / 2.0;
    const QRectF outline = rect.adjusted(half, half, -half, -half);
    const qreal radius = std::max<qreal>(0, box.radius - half);
    painter->setPen(box.border ? QPen(box.borderColor, box.border) : QPen(Qt::NoPen));
    painter->setBrush(box.fill.isValid() ? QBrush(box.fill) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(outline, radius, radius);
    painter->restore();
}

// The corners and edges of a box of one look and corner size, drawn once: a square of twice the
// corner and one pixel, whose middle row and column stretch to any size.
const QPixmap& boxPieces(const Box& box, int corner, qreal ratio)
{
    struct Key {
        int corner, border, radius;
        QRgb borderColor, fill;
        qreal ratio;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return qHashMulti(0, k.corner, k.border, k.radius, k.borderColor, k.fill, k.ratio);
        }
    };
    static std::unordered_map<Key, QPixmap, KeyHash> pieces;
    const Key key { corner, box.border, box.radius, box.border ? box.borderColor.rgba() : 0,
        box.fill.isValid() ? box.fill.rgba() : 0, ratio };
    QPixmap& drawn = pieces[key];
    if (drawn.isNull()) {
        const int side = 2 * corner + 1;
        QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintOutline(&painter, QRectF(0, 0, side, side), box);
        painter.end();
        drawn = QPixmap::fromImage(std::move(image));
    }
    return drawn;
}

// A box as the style sheet draws it: the outline on the rect's edge, the fill inside, rounded corners.
void paintBox(QPainter* painter, const QRect& rect, const Box& box)
{
    if (!box.fill.isValid() && box.border == 0) {
        return;
    }
    const int corner = std::min({ box.radius, rect.width() / 2, rect.height() / 2 });
    if (corner < 2 || painter->transform().type() > QTransform::TxTranslate) {
        paintOutline(painter, rect, box);
        return;
    }
    // Boxes of one look share their corners (an antialiased outline costs as much as the rest of a
    // button's drawing); the straight edges and the inside are plain bands of colour.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QPixmap& pieces = boxPieces(box, corner, ratio);
    const int c = corner, b = box.border, w = rect.width() - 2 * c, h = rect.height() - 2 * c;
    const int left = rect.left(), top = rect.top(), right = rect.right() - c + 1,
              bottom = rect.bottom() - c + 1;
    const auto piece = [&](int x, int y, int fromX, int fromY) {
        painter->drawPixmap(
            QPointF(x, y), pieces, QRectF(fromX * ratio, fromY * ratio, c * ratio, c * ratio));
    };
    piece(left, top, 0, 0);
    piece(right, top, c + 1, 0);
    piece(left, bottom, 0, c + 1);
    piece(right, bottom, c + 1, c + 1);
    const auto band = [painter](int x, int y, int width, int height, const QColor& color) {
        if (width > 0 && height > 0 && color.isValid()) {
            painter->fillRect(QRect(x, y, width, height), color);
        }
    };
    const QColor edge = b ? box.borderColor : QColor();
    band(left + c, top, w, b, edge);
    band(left + c, rect.bottom() - b + 1, w, b, edge);
    band(left, top + c, b, h, edge);
    band(rect.right() - b + 1, top + c, b, h, edge);
    band(left + c, top + b, w, c - b, box.fill);
    band(left + c, bottom, w, c - b, box.fill);
    band(left + b, top + c, rect.width() - 2 * b, h, box.fill);
}

// Material's arrow_drop_down: a triangle in the middle of a 20 px square.
void paintDropDownArrow(QPainter* painter, const QRect& area, const QColor& color)
{
    const QPointF origin = QRectF(area).center() - QPointF(10, 10);
    const qreal unit = 20.0 / 24.0;
    QPainterPath triangle;
    triangle.moveTo(origin + QPointF(7, 10) * unit);
    triangle.lineTo(origin + QPointF(17, 10) * unit);
    triangle.lineTo(origin + QPointF(12, 15) * unit);
    triangle.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(triangle, color);
    painter->restore();
}

// A small solid triangle pointing the way a scroll bar's end button scrolls.
void paintScrollArrow(QPainter* painter, const QRect& area, Qt::ArrowType direction, const QColor& color)
{
    const QPointF c = QRectF(area).center();
    const qreal r = std::min(area.width(), area.height()) / 4.0;
    QPainterPath triangle;
    switch (direction) {
    case Qt::UpArrow:
        triangle.addPolygon(
            QPolygonF({ c + QPointF(-r, r / 2), c + QPointF(r, r / 2), c + QPointF(0, -r / 2) }));
        break;
    case Qt::DownArrow:
        triangle.addPolygon(
            QPolygonF({ c + QPointF(-r, -r / 2), c + QPointF(r, -r / 2), c + QPointF(0, r / 2) }));
        break;
    case Qt::LeftArrow:
        triangle.addPolygon(
            QPolygonF({ c + QPointF(r / 2, -r), c + QPointF(r / 2, r), c + QPointF(-r / 2, 0) }));
        break;
    default:
        triangle.addPolygon(
            QPolygonF({ c + QPointF(-r / 2, -r), c + QPointF(-r / 2, r), c + QPointF(r / 2, 0) }));
        break;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(triangle, color);
    painter->restore();
}

// The colour halfway between two opaque colours, itself opaque.
QColor between(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QColor comboTextColor(const QWidget* widget, const QStyleOption* option)
{
    if (!enabled(option)) {
        return themeColors().disabledContent;
    }
    if (named(widget, QLatin1String("cardSelector"))) {
        const QVariant connected = widget->property("connected");
        if (connected.isValid()) {
            return QColor::fromRgba(connected.toBool() ? cardConnectedColor : cardOtherColor);
        }
    }
    return option->palette.color(QPalette::Text);
}

} // namespace

ThemeStyle::ThemeStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ThemeStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    const ColorScheme& c = themeColors();
    if (auto* area = qobject_cast<QScrollArea*>(widget)) {
        // Scroll areas are borderless and show what lies under them.
        area->setFrameShape(QFrame::NoFrame);
        area->viewport()->setAutoFillBackground(false);
    } else if (qobject_cast<QLineEdit*>(widget)) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Highlight, c.primaryContainer);
        widget->setPalette(palette);
    } else if (qobject_cast<QMenu*>(widget)) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, c.surface);
        palette.setColor(QPalette::Highlight, c.primaryContainer);
        widget->setPalette(palette);
    }
}

void ThemeStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const ColorScheme& c = themeColors();
    switch (element) {
    case PE_Widget:
        // Widgets with a styled background: the outlined cards and the title bar.
        if (named(widget, QLatin1String("outlinedCard"))) {
            Box box;
            box.border = 1;
            box.borderColor = c.outlineVariant;
            box.radius = 12;
            paintBox(painter, option->rect, box);
            return;
        }
        if (named(widget, QLatin1String("titleBar"))) {
            painter->fillRect(option->rect, c.primary);
            return;
        }
        break;
    case PE_PanelLineEdit:
        if (qobject_cast<const QLineEdit*>(widget) || !widget) {
            paintBox(painter, option->rect, fieldBox(widget, option->state));
            return;
        }
        break;
    case PE_FrameLineEdit:
        return;
    case PE_PanelTipLabel:
        painter->fillRect(option->rect, option->palette.color(QPalette::ToolTipBase));
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ThemeStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case CE_PushButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const Box box = buttonBox(widget, button->state);
            paintBox(painter, button->rect, box);
            QStyleOptionButton label(*button);
            label.rect = button->rect - box.inset();
            label.palette.setColor(QPalette::ButtonText, box.text);
            QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
            return;
        }
        break;
    case CE_ComboBoxLabel:
        if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            const QColor color = comboTextColor(widget, option);
            QStyleOptionComboBox label(*box);
            for (const QPalette::ColorRole role :
                { QPalette::Text, QPalette::ButtonText, QPalette::WindowText }) {
                label.palette.setColor(role, color);
            }
            painter->save();
            painter->setPen(color);
            QProxyStyle::drawControl(element, &label, painter, widget);
            painter->restore();
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ThemeStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    switch (control) {
    case CC_ToolButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const Box box = toolButtonBox(widget, button->state);
            paintBox(painter, button->rect, box);
            QStyleOptionToolButton label(*button);
            label.rect = button->rect - box.inset();
            // Pressing does not move the icon.
            label.state &= ~(State_Sunken | State_On);
            if (box.text.isValid()) {
                label.palette.setColor(QPalette::ButtonText, box.text);
            }
            QProxyStyle::drawControl(CE_ToolButtonLabel, &label, painter, widget);
            return;
        }
        break;
    case CC_ScrollBar:
        // Flat and opaque: a track of the surface, a rounded handle and small arrows at the ends, in
        // Fusion's places. (Fusion's gradients are blended by a pool of threads, which the first
        // frame would start just for its two scroll bars.)
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const ColorScheme& c = themeColors();
            painter->fillRect(bar->rect, c.surface);
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const QColor mark = enabled(option) ? c.onSurfaceVariant : c.disabledContent;
            paintScrollArrow(painter, subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget),
                horizontal ? Qt::LeftArrow : Qt::UpArrow, mark);
            paintScrollArrow(painter, subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget),
                horizontal ? Qt::RightArrow : Qt::DownArrow, mark);
            const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
            if (slider.isValid() && enabled(option)) {
                const bool active = bar->activeSubControls & SC_ScrollBarSlider
                    && bar->state & (State_MouseOver | State_Sunken);
                Box handle;
                handle.fill = active ? between(c.outlineVariant, c.onSurfaceVariant) : c.outlineVariant;
                const QRect inner = slider.adjusted(2, 2, -2, -2);
                handle.radius = std::min(inner.width(), inner.height()) / 2;
                paintBox(painter, inner, handle);
            }
            return;
        }
        break;
    case CC_ComboBox:
        if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            paintBox(painter, box->rect, comboBox(box->state));
            const QRect arrow = subControlRect(CC_ComboBox, box, SC_ComboBoxArrow, widget);
            paintDropDownArrow(painter, arrow,
                enabled(option) ? themeColors().onSurfaceVariant : themeColors().disabledContent);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect ThemeStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_LineEditContents:
        return option->rect - fieldBox(widget, option->state).inset();
    case SE_PushButtonContents:
        return option->rect - buttonBox(widget, option->state).inset();
    case SE_PushButtonFocusRect:
        return option->rect;
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

QRect ThemeStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl sub, const QWidget* widget) const
{
    if (control == CC_ComboBox) {
        const Box box = comboBox(option->state);
        const QRect inner = option->rect.adjusted(box.border, box.border, -box.border, -box.border);
        const QRect arrow(inner.right() - dropDownWidth + 1, inner.top(), dropDownWidth, inner.height());
        switch (sub) {
        case SC_ComboBoxArrow:
            return arrow;
        case SC_ComboBoxEditField: {
            QRect field = option->rect - box.inset();
            field.setRight(std::min(field.right(), arrow.left()));
            // The label is drawn a pixel inside this field.
            return field.translated(-1, 0);
        }
        case SC_ComboBoxFrame:
            return option->rect;
        case SC_ComboBoxListBoxPopup:
            return option->rect;
        default:
            break;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QSize ThemeStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const
{
    // The box around the contents; a state's wider border (focus) does not change the size.
    const auto grown = [&contents](const Box& box, QSize extra = QSize(0, 0)) {
        const QMargins m = box.inset();
        return contents + QSize(m.left() + m.right(), m.top() + m.bottom()) + extra;
    };
    const State resting = option->state & ~(State_HasFocus | State_Sunken | State_MouseOver);
    switch (type) {
    case CT_PushButton:
        return grown(buttonBox(widget, resting | State_Enabled));
    case CT_LineEdit:
        return grown(fieldBox(widget, resting | State_Enabled));
    case CT_ToolButton:
        return grown(toolButtonBox(widget, resting), QSize(3, 3));
    case CT_ComboBox:
        return grown(comboBox(resting), QSize(dropDownWidth + 2, 0));
    default:
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    }
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ToolTipLabelFrameWidth:
        return 4;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void applyThemeSheet(QWidget* root)
{
    if (qobject_cast<ThemeStyle*>(QApplication::style())) {
        static const QString sheet = applicationStyleSheet(themeColors());
        root->setStyleSheet(sheet);
    }
}
