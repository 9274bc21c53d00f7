#pragma once

#include <QColor>
#include <QMargins>
#include <QRect>
#include <QStyle>

class QPainter;

// The measures of the look: every radius, padding and border width the theme draws with stands here
// once. ThemeStyle draws the controls with them; a delegate or a widget that paints itself takes them
// (and the colours of themeColors()) from here too.
namespace theme {

inline constexpr int fieldRadius = 6; // text fields and drop-down lists
inline constexpr QMargins fieldPadding { 6, 4, 6, 4 };
inline constexpr QMargins comboPadding { 8, 4, 8, 4 };
inline constexpr int commandFieldRadius = 12; // the command bar and the path fields of the options
inline constexpr QMargins commandFieldPadding { 10, 4, 10, 4 };
inline constexpr QMargins pathFieldPadding { 8, 2, 8, 2 };
inline constexpr int buttonRadius = 16; // buttons with fully rounded ends
inline constexpr QMargins buttonPadding { 14, 6, 14, 6 };
inline constexpr QMargins confirmCancelPadding { 10, 8, 10, 8 };
inline constexpr QMargins confirmOkPadding { 14, 8, 14, 8 };
inline constexpr int browseRadius = 15;
inline constexpr QMargins browsePadding { 16, 4, 16, 4 };
inline constexpr int iconButtonRadius = 16;
inline constexpr QMargins iconButtonPadding { 4, 4, 4, 4 };
inline constexpr int outlinedIconButtonRadius = 8;
inline constexpr int formatButtonRadius = 4;
inline constexpr QMargins formatButtonPadding { 3, 3, 3, 3 };
inline constexpr int titleBarButtonRadius = 4;
inline constexpr int cardRadius = 12; // outlined cards
inline constexpr int dialogRadius = 4; // the message dialogs and their text box
inline constexpr int confirmRadius = 20; // the delete confirmation
inline constexpr int noteTitleRadius = 12;
inline constexpr QMargins noteTitlePadding { 12, 0, 12, 0 };
inline constexpr int emphasisBorder = 2; // an emphasised or secondary outline, and a focused field
inline constexpr int focusMarkWidth = 2;
inline constexpr int dropDownWidth = 20; // the arrow's part of a drop-down list
inline constexpr int largeIndicator = 18; // the check box beside 18 px text
inline constexpr int toolTipPadding = 4;
inline constexpr double barrierOpacity = 0.54; // black over the window behind a dialog

} // namespace theme

// One control's box: border, fill, text colour, padding and corner radius. An invalid fill is
// transparent; an invalid text colour leaves the palette's.
struct Box {
    int border = 0;
    QColor borderColor;
    QColor fill;
    QColor text;
    QMargins padding;
    int radius = 0;

    QMargins inset() const { return padding + QMargins(border, border, border, border); }
};

// The box drawn: the outline on the rect's edge, the fill inside, rounded corners (at most half the
// rect's shorter side). Boxes of one look share their corners, drawn once.
void paintBox(QPainter* painter, const QRect& rect, const Box& box);

// The keyboard focus mark: a ring just inside the rect, following its corners, in the primary colour
// unless another is given (on a dark fill).
void paintFocusMark(QPainter* painter, const QRect& rect, int radius, const QColor& color = QColor());

// A list row's background in a state: a fill under the pointer (State_MouseOver), a stronger one when
// pressed or selected (State_Sunken, State_Selected), the focus mark with State_HasFocus, nothing at
// rest; and the divider under it when asked for.
void paintListRow(QPainter* painter, const QRect& rect, QStyle::State state, bool divider = false);

// The colour of a layer of `top` at `opacity` over the opaque `bottom`, itself opaque.
QColor blend(const QColor& top, const QColor& bottom, double opacity);
