#include "theme/themestyle.h"

#include "theme/themedata.h"
#include "theme/themepaint.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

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

// The focus mark shows where the keyboard is: on the focused control once the keyboard has moved
// the focus (a click does not mark the button it pressed).
bool keyboardFocus(QStyle::State state)
{
    return (state & QStyle::State_HasFocus) && (state & QStyle::State_KeyboardFocusChange)
        && (state & QStyle::State_Enabled);
}

// A box's focus mark, inside its border, in a colour that stands out against its fill.
void markFocus(QPainter* painter, const QRect& rect, const Box& box, QStyle::State state)
{
    if (!keyboardFocus(state)) {
        return;
    }
    const int inset = box.border + 1;
    const QColor& c = box.fill.isValid() && box.fill.lightness() < 128 ? themeColors().onPrimary
        : box.text.isValid() && box.text == themeColors().onPrimary    ? themeColors().onPrimary
                                                                       : themeColors().primary;
    paintFocusMark(painter, rect.adjusted(inset, inset, -inset, -inset), std::max(0, box.radius - inset), c);
}

ButtonKind buttonKind(const QWidget* widget)
{
    if (!widget) {
        return ButtonKind::Outlined;
    }
    const QString& name = widget->objectName();
    if (name == QLatin1String("filledButton")) {
        return ButtonKind::Filled;
    }
    if (name == QLatin1String("confirmOk")) {
        return ButtonKind::ConfirmOk;
    }
    if (name == QLatin1String("confirmCancel")) {
        return ButtonKind::ConfirmCancel;
    }
    if (name == QLatin1String("todoSave")) {
        return ButtonKind::NoteSave;
    }
    if (name == QLatin1String("secureCrtBrowse") || name == QLatin1String("xshellBrowse")) {
        return ButtonKind::Browse;
    }
    if (widget->property("emphasis").toBool()) {
        return ButtonKind::Emphasis;
    }
    if (widget->property("tone").toString() == QLatin1String("secondary")) {
        return ButtonKind::Secondary;
    }
    return ButtonKind::Outlined;
}

Box buttonBox(const QWidget* widget, QStyle::State state)
{
    return buttonBox(buttonKind(widget), state);
}

Box toolButtonBox(const QWidget* widget, QStyle::State state)
{
    const ColorScheme& c = themeColors();
    const bool active = stateHovered(state) || statePressed(state);
    Box box;
    if (widget && qobject_cast<const QTabBar*>(widget->parentWidget())) {
        // The tab strip's scroll arrows, on the title bar's colour.
        box.fill = active ? QColor(255, 255, 255, 40) : c.primary;
        box.text = c.onPrimary;
        box.radius = theme::titleBarButtonRadius;
        return box;
    }
    if (within(widget, QLatin1String("titleBar"))) {
        box.radius = theme::titleBarButtonRadius;
        box.text = c.onPrimary;
        if (active) {
            box.fill = QColor(255, 255, 255, 40);
        }
        return box;
    }
    if (widget && widget->inherits("FormatButton")) {
        box.radius = theme::formatButtonRadius;
        box.padding = theme::formatButtonPadding;
        if (state & QStyle::State_On) {
            box.border = 1;
            box.borderColor = (state & QStyle::State_Enabled) ? c.primary : c.disabledOutline;
            box.fill = c.primaryContainer;
        }
        if (active) {
            box.fill = statePressed(state) ? c.secondaryContainer : c.primaryContainer;
        }
        return box;
    }
    box.radius = theme::iconButtonRadius;
    box.padding = theme::iconButtonPadding;
    if (named(widget, QLatin1String("todoAdd"))) {
        box.border = 1;
        box.borderColor = c.primary;
        box.radius = theme::outlinedIconButtonRadius;
    }
    if (active) {
        box.fill = statePressed(state) ? c.secondaryContainer : c.primaryContainer;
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
    box.radius = theme::fieldRadius;
    box.padding = theme::fieldPadding;
    if (widget && widget->property("commandField").toBool()) {
        box.fill = c.surfaceVariant;
        box.radius = theme::commandFieldRadius;
        box.padding = theme::commandFieldPadding;
    } else if (named(widget, QLatin1String("secureCrtPathField"))
        || named(widget, QLatin1String("xshellPathField"))) {
        box.radius = theme::commandFieldRadius;
        box.padding = theme::pathFieldPadding;
    } else if (named(widget, QLatin1String("todoTitle"))) {
        // White with a black outline; in the dark look the surface with a light one.
        const bool dark = c.surface.lightness() < 128;
        box.fill = dark ? c.surface : QColor(Qt::white);
        box.borderColor = dark ? c.onSurfaceVariant : QColor(Qt::black);
        box.radius = theme::noteTitleRadius;
        box.padding = theme::noteTitlePadding;
    }
    if (!(state & QStyle::State_Enabled)) {
        box.fill = c.disabledContainer;
        box.borderColor = c.disabledOutline;
    } else if (state & QStyle::State_HasFocus) {
        box.border = theme::emphasisBorder;
        box.borderColor = c.primary;
    }
    return box;
}

Box comboBox(QStyle::State state)
{
    const ColorScheme& c = themeColors();
    Box box;
    box.border = 1;
    box.radius = theme::fieldRadius;
    box.padding = theme::comboPadding;
    const bool on = state & QStyle::State_Enabled;
    box.fill = on ? c.surface : c.disabledContainer;
    box.borderColor = on ? c.outlineVariant : c.disabledOutline;
    return box;
}

// The backgrounds of named parts: cards, dialogs, bars and dividers.
std::optional<Box> partBox(const QWidget* widget)
{
    if (!widget) {
        return std::nullopt;
    }
    const ColorScheme& c = themeColors();
    const QString& name = widget->objectName();
    Box box;
    if (name == QLatin1String("outlinedCard")) {
        box.border = 1;
        box.borderColor = c.outlineVariant;
        box.radius = theme::cardRadius;
    } else if (name == QLatin1String("titleBar")) {
        box.fill = c.primary;
    } else if (name == QLatin1String("pageBackground")) {
        box.fill = c.surface;
    } else if (name == QLatin1String("dialogFrame") || name == QLatin1String("dialogTextBox")) {
        box.fill = c.surfaceVariant;
        box.radius = theme::dialogRadius;
    } else if (name == QLatin1String("confirmFrame")) {
        box.fill = c.dialogBackground;
        box.radius = theme::confirmRadius;
    } else if (name == QLatin1String("aboutDivider") || name == QLatin1String("searchDivider")) {
        box.fill = c.outlineVariant;
    } else if (name == QLatin1String("todoEditBar")) {
        box.fill = c.secondaryContainer;
    } else if (name == QLatin1String("richTextToolbar")) {
        box.fill = c.surfaceVariant;
    } else {
        return std::nullopt;
    }
    return box;
}

using theme::dropDownWidth;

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
    const auto recolour = [widget](std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles) {
        QPalette palette = widget->palette();
        for (const auto& [role, colour] : roles) {
            palette.setColor(role, colour);
        }
        widget->setPalette(palette);
    };
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        button && button->text().isEmpty() && button->accessibleName().isEmpty()) {
        // An icon-only button is named by its tool tip for screen readers.
        button->setAccessibleName(button->toolTip());
    }
    if (auto* area = qobject_cast<QScrollArea*>(widget)) {
        // Scroll areas are borderless and show what lies under them. They are no tab stop of their own:
        // the keyboard goes to the controls in them, and the area scrolls to the one it reaches.
        area->setFrameShape(QFrame::NoFrame);
        area->setFocusPolicy(Qt::NoFocus);
        area->viewport()->setAutoFillBackground(false);
    } else if (qobject_cast<QLineEdit*>(widget)) {
        recolour({ { QPalette::Highlight, c.primaryContainer }, { QPalette::HighlightedText, c.onSurface } });
    } else if (qobject_cast<QMenu*>(widget)) {
        recolour({ { QPalette::Window, c.surface }, { QPalette::Highlight, c.primaryContainer },
            { QPalette::HighlightedText, c.onSurface } });
    } else if (qobject_cast<QAbstractItemView*>(widget) && widget->parentWidget()
        && qobject_cast<QComboBox*>(widget->parentWidget()->parentWidget())) {
        // The open list of a drop-down (polished when first opened; asking the box for it earlier
        // would make it at start-up): its current entry stays readable, dark text on the light
        // container colour.
        recolour({ { QPalette::Highlight, c.primaryContainer }, { QPalette::HighlightedText, c.onSurface },
            { QPalette::Text, c.onSurface } });
    } else if (named(widget, QLatin1String("dialogText")) || named(widget, QLatin1String("commandText"))) {
        widget->setFont(themeFont(named(widget, QLatin1String("dialogText")) ? 20 : 18));
        recolour({ { QPalette::WindowText, c.onSurfaceVariant } });
    }
}

void ThemeStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    connect(
        application, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
}

void ThemeStyle::followFocus(QWidget* now)
{
    const bool textView = (qobject_cast<QTextEdit*>(now) || qobject_cast<QPlainTextEdit*>(now))
        && now->style() == this && now->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (!textView) {
        if (m_focusFrame) {
            m_focusFrame->setWidget(nullptr);
        }
        return;
    }
    if (!m_focusFrame) {
        m_focusFrame = new QFocusFrame(now);
    }
    m_focusFrame->setWidget(now);
}

void ThemeStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const ColorScheme& c = themeColors();
    switch (element) {
    case PE_Widget:
        // Widgets with a styled background: cards, bars, dialogs and dividers.
        if (const std::optional<Box> box = partBox(widget)) {
            paintBox(painter, option->rect, *box);
            return;
        }
        break;
    case PE_FrameMenu: {
        // Menus and the open lists of drop-downs.
        Box frame;
        frame.border = 1;
        frame.borderColor = c.outlineVariant;
        paintBox(painter, option->rect, frame);
        return;
    }
    case PE_PanelMenu:
        painter->fillRect(option->rect, c.surface);
        return;
    case PE_FrameFocusRect:
        // Around a check box's or radio button's text, a slider, a list's current row.
        if (option->state & State_KeyboardFocusChange) {
            paintFocusMark(painter, option->rect, theme::formatButtonRadius);
        }
        return;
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
    case PE_IndicatorRadioButton:
    case PE_IndicatorCheckBox:
        // Fusion outlines the boxes and circles in a shade darker than the window: on a dark surface
        // that is black on near-black. The dark look gives them the on-surface-variant tone instead.
        if (c.surface.lightness() < 128) {
            // Copied whole: Fusion draws a check box only for a button's option.
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton lighter(*button);
                lighter.palette.setColor(QPalette::Window, c.onSurfaceVariant);
                QProxyStyle::drawPrimitive(element, &lighter, painter, widget);
            } else {
                QStyleOption lighter(*option);
                lighter.palette.setColor(QPalette::Window, c.onSurfaceVariant);
                QProxyStyle::drawPrimitive(element, &lighter, painter, widget);
            }
            return;
        }
        break;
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
            markFocus(painter, button->rect, box, button->state);
            QStyleOptionButton label(*button);
            label.rect = button->rect - box.inset();
            label.palette.setColor(QPalette::ButtonText, box.text);
            QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
            return;
        }
        break;
    case CE_FocusFrame:
        // The ring that follows the focus onto text views (see polish).
        paintFocusMark(painter, option->rect, theme::formatButtonRadius);
        return;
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
            markFocus(painter, button->rect, box, button->state);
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
                handle.fill = active ? blend(c.outlineVariant, c.onSurfaceVariant, 0.5) : c.outlineVariant;
                const QRect inner = slider.adjusted(2, 2, -2, -2);
                handle.radius = std::min(inner.width(), inner.height()) / 2;
                paintBox(painter, inner, handle);
            }
            return;
        }
        break;
    case CC_ComboBox:
        if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            Box look = comboBox(box->state);
            if (keyboardFocus(box->state)) {
                look.border = theme::emphasisBorder;
                look.borderColor = themeColors().primary;
            }
            paintBox(painter, box->rect, look);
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
        return theme::toolTipPadding;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        if (widget && widget->property("textSize").toInt() == theme::largeIndicator) {
            return theme::largeIndicator;
        }
        break;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
