#pragma once

#include <QFocusFrame>
#include <QPointer>
#include <QProxyStyle>

// The program's whole look, drawn by a style of our own over Fusion: every tab, page and dialog in
// every state (under the pointer, pressed, focused, disabled, checked), with the colours of
// themeColors() and the measures of theme/themepaint.h. The program sets no style sheet: a sheet makes
// Qt restyle every widget it covers through its rule machinery, and the look is a handful of rounded
// boxes.
//
// Controls are told apart by class, by object name (parts: outlinedCard, titleBar, pageBackground,
// dialogFrame, dialogTextBox, confirmFrame, todoEditBar, richTextToolbar, aboutDivider, searchDivider;
// buttons: filledButton, confirmOk, confirmCancel, todoSave, secureCrtBrowse, xshellBrowse, todoAdd;
// fields: todoTitle, secureCrtPathField, xshellPathField, cardSelector; texts: dialogText,
// commandText) and by the properties "emphasis", "tone", "commandField", "connected" and "textSize".
// A new widget takes one of these names or properties, or paints itself with theme/themepaint.h.
class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    ThemeStyle();

    void polish(QWidget* widget) override;
    void polish(QApplication* application) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override;
    QRect subElementRect(
        SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
        const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
        const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

private:
    // Text views have no frame of their own to mark: a focus frame follows the keyboard onto them.
    void followFocus(QWidget* now);

    QPointer<QFocusFrame> m_focusFrame;
};
