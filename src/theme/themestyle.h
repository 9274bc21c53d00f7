#pragma once

#include <QProxyStyle>

// The program's look for the first tab and the window's frame, drawn by a style of our own over
// Fusion: the same boxes, colours and sizes as the application style sheet gives the other tabs and
// the layers. A style sheet makes Qt restyle every widget it covers through its rule machinery,
// which cost the first screen about a third of its start-up; the look itself is a handful of
// rounded boxes.
//
// Controls are told apart as the style sheet tells them: by class, by object name (#outlinedCard,
// #titleBar, #todoAdd, #filledButton, #cardSelector) and by the properties "emphasis", "tone",
// "commandField" and "connected".
class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    ThemeStyle();

    void polish(QWidget* widget) override;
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
};

// The application style sheet, for a part of the window the theme's style does not draw: set on that
// part's root while the theme's style is the application's (applyTheme); otherwise (tests that build
// panels alone) nothing is set.
void applyThemeSheet(QWidget* root);
