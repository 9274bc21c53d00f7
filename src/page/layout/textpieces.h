#pragma once

#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <QWidget>

// Makes the label's text selectable with the given flags from the moment the pointer first reaches it
// (a click gives it the focus then, as it would a selectable label). A selectable label carries a whole text
// document, which most labels of a screen never need; until then it is drawn as plain text, which looks the
// same.
void selectableOnDemand(QLabel* label, Qt::TextInteractionFlags flags);

// One line of fixed text, laid out once per font and drawn from that layout.
class StaticLine {
public:
    explicit StaticLine(const QString& text);
    QString text() const { return m_text.text(); }
    // At least a line of the font high.
    QSize size(const QFont& font) const;
    // Left or centred across the area, always centred in its height.
    void draw(QPainter& painter, const QRect& area, Qt::Alignment alignment, const QFont& font,
        const QColor& color) const;

private:
    void prepare(const QFont& font) const;
    mutable QStaticText m_text;
    mutable QFont m_font;
    mutable bool m_prepared = false;
};

// A fixed text that stands in a layout without being a widget: the widget that owns the layout draws
// it (drawTextItems in its paint event). A screen with many such texts spares a widget for each.
class TextItem : public QLayoutItem {
public:
    TextItem(QWidget* owner, const QString& text, int width = -1);
    QString text() const { return m_line.text(); }
    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return sizeHint(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_geometry; }
    void setGeometry(const QRect& rect) override { m_geometry = rect; }
    void draw(QPainter& painter) const;

private:
    QWidget* m_owner;
    StaticLine m_line;
    int m_width;
    QRect m_geometry;
};

// Draws text items, each in its owner's text colour.
void drawTextItems(QPainter& painter, const QList<TextItem*>& items);

// One line of fixed text as a widget of its own.
class TextLabel : public QWidget {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text, QWidget* parent = nullptr);
    QString text() const { return m_line.text(); }
    // Left or centred across the label, always centred in its height.
    void setAlignment(Qt::Alignment alignment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    StaticLine m_line;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

// One line of text cut with an ellipsis to the width it gets; the whole text is its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_full;
};

// The message line under a form field: one line of the given height, as wide as its column gives it.
// Its size never depends on its text, so an empty message costs no text layout.
class FieldMessage : public QLabel {
    Q_OBJECT
public:
    explicit FieldMessage(int height, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 0, height() }; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A small title above a panel ("small title style").
TextLabel* panelTitle(const QString& text, QWidget* parent = nullptr);

// The label in front of a row of the options page, in 16 px text.
QLabel* optionLabel(const QString& text, QWidget* parent = nullptr);
