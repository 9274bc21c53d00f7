#pragma once

#include <QColor>
#include <QMenu>
#include <QWidget>

#include <QToolButton>

class NoteEditor;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// A button of the formatting toolbar; its look has rules of its own (theme style).
class FormatButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

// A grid of colours, "默认" (back to no colour) and "更多颜色..." (the full colour dialog).
class ColorPaletteMenu : public QMenu {
    Q_OBJECT
public:
    explicit ColorPaletteMenu(QWidget* parent = nullptr);

Q_SIGNALS:
    // An invalid colour stands for "默认".
    void colorPicked(const QColor& color);
};

// Search in the note's text: every match is marked, next and previous move the selection to one,
// wrapping round at the ends.
class TextFindBar : public QWidget {
    Q_OBJECT
public:
    explicit TextFindBar(NoteEditor* editor, QWidget* parent = nullptr);

    void open();
    void close();
    bool findNext();
    bool findPrevious();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool find(bool backward);
    void markMatches();

    NoteEditor* m_editor;
    QLineEdit* m_text;
    QLabel* m_status;
};

// The formatting toolbar over a NoteEditor: every button tells the editor what to do and shows the
// state at the cursor.
class RichTextToolbar : public QWidget {
    Q_OBJECT
public:
    explicit RichTextToolbar(NoteEditor* editor, QWidget* parent = nullptr);

    void openFind();

private:
    QToolButton* addButton(const QString& name, const QString& icon, const QString& tip, bool checkable);
    void showState();
    void askLink();
    void popupPalette(QToolButton* button, ColorPaletteMenu* menu);

    NoteEditor* m_editor;
    QWidget* m_row;
    TextFindBar* m_findBar;
    QFontComboBox* m_font;
    QComboBox* m_size;
    QComboBox* m_heading;
    QToolButton* m_bold;
    QToolButton* m_italic;
    QToolButton* m_underline;
    QToolButton* m_strike;
    QToolButton* m_code;
    QToolButton* m_ordered;
    QToolButton* m_bullet;
    QToolButton* m_check;
    QToolButton* m_codeBlock;
    QToolButton* m_quote;
    QToolButton* m_link;
    ColorPaletteMenu* m_textColors;
    ColorPaletteMenu* m_backgroundColors;
};
