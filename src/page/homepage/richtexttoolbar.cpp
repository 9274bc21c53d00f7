#include "page/homepage/richtexttoolbar.h"

#include "page/homepage/noteeditor.h"
#include "page/layout/buttons.h"
#include "page/layout/dialogs.h"
#include "theme/icons.h"
#include "theme/themedata.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <memory>

namespace {

// Lays the toolbar's controls out in rows, wrapping when the page is narrow.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent)
        : QLayout(parent)
    {
        setContentsMargins(6, 4, 6, 4);
        setSpacing(2);
    }
    ~FlowLayout() override
    {
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem* item : m_items) {
            size = size.expandedTo(item->minimumSize());
        }
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    int arrange(const QRect& rect, bool apply) const
    {
        const QMargins m = contentsMargins();
        const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
        int x = area.x();
        int y = area.y();
        int lineHeight = 0;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty()) {
                continue;
            }
            const QSize hint = item->sizeHint();
            if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
                x = area.x();
                y += lineHeight + spacing();
                lineHeight = 0;
            }
            if (apply) {
                item->setGeometry(QRect(QPoint(x, y), hint));
            }
            x += hint.width() + spacing();
            lineHeight = qMax(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y() + m.bottom();
    }

    QList<QLayoutItem*> m_items;
};

// The small dialog that asks for a link's address.
class LinkDialog : public DialogLayer {
public:
    LinkDialog(const QString& current, std::function<void(QString)> accept)
        : m_accept(std::move(accept))
    {
        setObjectName(QStringLiteral("linkDialog"));
        frame()->setMinimumWidth(420);
        auto* layout = new QVBoxLayout(frame());
        layout->setContentsMargins(20, 16, 20, 16);
        layout->addWidget(dialogTitle(QStringLiteral("链接地址")));
        m_address = new QLineEdit(current);
        m_address->setObjectName(QStringLiteral("linkAddress"));
        m_address->setPlaceholderText(QStringLiteral("https://"));
        m_address->setToolTip(QStringLiteral("留空则去掉链接"));
        layout->addWidget(m_address);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* cancel = new QPushButton(QStringLiteral("取消"));
        cancel->setObjectName(QStringLiteral("linkCancel"));
        auto* ok = new QPushButton(QStringLiteral("确定"));
        ok->setObjectName(QStringLiteral("linkOk"));
        ok->setDefault(true);
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        layout->addLayout(buttons);

        connect(cancel, &QPushButton::clicked, this, &LinkDialog::dismiss);
        connect(ok, &QPushButton::clicked, this, &LinkDialog::confirm);
        connect(m_address, &QLineEdit::returnPressed, this, &LinkDialog::confirm);
    }

    void focusAddress()
    {
        m_address->setFocus();
        m_address->selectAll();
    }

private:
    void confirm()
    {
        const QString address = m_address->text().trimmed();
        auto accept = m_accept;
        dismiss();
        accept(address);
    }

    QLineEdit* m_address;
    std::function<void(QString)> m_accept;
};

// The colours offered: a row of greys, then hues from strong to light.
const char* const kPalette[] = {
    "#000000", "#434343", "#666666", "#999999", "#cccccc", "#efefef", "#ffffff", //
    "#e60000", "#ff9900", "#ffff00", "#008a00", "#0066cc", "#9933ff", "#ff00ff", //
    "#facccc", "#ffebcc", "#ffffcc", "#cce8cc", "#cce0f5", "#ebd6ff", "#ffccff", //
    "#f06666", "#ffc266", "#ffff66", "#66b966", "#66a3e0", "#c285ff", "#ff66ff", //
    "#a10000", "#b26b00", "#b2b200", "#006100", "#0047b2", "#6b24b2", "#b200b2", //
};

QIcon swatchIcon(const QColor& color)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 17, 17), 3, 3);
    return QIcon(pixmap);
}

} // namespace

ColorPaletteMenu::ColorPaletteMenu(QWidget* parent)
    : QMenu(parent)
{
    QAction* reset = addAction(QStringLiteral("默认"));
    reset->setObjectName(QStringLiteral("colorDefault"));
    connect(reset, &QAction::triggered, this, [this]() { Q_EMIT colorPicked(QColor()); });

    auto* grid = new QWidget(this);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(3);
    int index = 0;
    for (const char* name : kPalette) {
        const QColor color = QColor::fromString(QLatin1String(name));
        auto* swatch = new QToolButton(grid);
        swatch->setObjectName(QStringLiteral("color_") + QLatin1String(name + 1));
        swatch->setIcon(swatchIcon(color));
        swatch->setIconSize(QSize(18, 18));
        swatch->setToolTip(QLatin1String(name));
        swatch->setAutoRaise(true);
        layout->addWidget(swatch, index / 7, index % 7);
        connect(swatch, &QToolButton::clicked, this, [this, color]() {
            close();
            Q_EMIT colorPicked(color);
        });
        ++index;
    }
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(grid);
    addAction(action);

    QAction* more = addAction(QStringLiteral("更多颜色..."));
    more->setObjectName(QStringLiteral("colorMore"));
    connect(more, &QAction::triggered, this, [this]() {
        // Opened without a nested event loop; the choice arrives by signal.
        auto* dialog = new QColorDialog(parentWidget() ? parentWidget()->window() : nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(QStringLiteral("选择颜色"));
        connect(dialog, &QColorDialog::colorSelected, this, &ColorPaletteMenu::colorPicked);
        dialog->open();
    });
}

TextFindBar::TextFindBar(NoteEditor* editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("findBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 4);
    layout->setSpacing(4);
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setPlaceholderText(QStringLiteral("查找内容"));
    m_text->setClearButtonEnabled(true);
    m_text->setMaximumWidth(320);
    layout->addWidget(m_text);
    const QColor iconColor = themeColors().onSurfaceVariant;
    auto button = [&](const char* name, const char* icon, const char* tip) {
        QToolButton* b
            = iconButton(QLatin1String(name), QLatin1String(icon), 20, iconColor, QString::fromUtf8(tip));
        layout->addWidget(b);
        return b;
    };
    QToolButton* previous = button("findPrevious", "keyboard_arrow_up", "上一个");
    QToolButton* next = button("findNext", "keyboard_arrow_down", "下一个");
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("findStatus"));
    layout->addWidget(m_status);
    layout->addStretch();
    QToolButton* closeButton = button("findClose", "close", "关闭查找");

    connect(previous, &QToolButton::clicked, this, &TextFindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &TextFindBar::findNext);
    connect(closeButton, &QToolButton::clicked, this, &TextFindBar::close);
    connect(m_text, &QLineEdit::textChanged, this, [this]() {
        // Searching as one types starts again from where the current match begins.
        QTextCursor cursor = m_editor->textCursor();
        cursor.setPosition(cursor.selectionStart());
        m_editor->setTextCursor(cursor);
        markMatches();
        if (!m_text->text().isEmpty()) {
            findNext();
        }
    });
    connect(m_text, &QLineEdit::returnPressed, this, [this]() {
        (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) ? findPrevious() : findNext();
    });
    connect(m_editor, &QTextEdit::textChanged, this, [this]() {
        if (isVisible()) {
            markMatches();
        }
    });
    hide();
}

void TextFindBar::open()
{
    show();
    const QString selected = m_editor->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) {
        m_text->setText(selected);
    }
    markMatches();
    m_text->setFocus();
    m_text->selectAll();
}

void TextFindBar::close()
{
    hide();
    m_editor->setExtraSelections({});
    m_status->clear();
    m_editor->setFocus();
}

bool TextFindBar::findNext()
{
    return find(false);
}

bool TextFindBar::findPrevious()
{
    return find(true);
}

bool TextFindBar::find(bool backward)
{
    const QString text = m_text->text();
    if (text.isEmpty()) {
        return false;
    }
    const QTextDocument::FindFlags flags
        = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_editor->find(text, flags)) {
        return true;
    }
    // Round the end and try once more.
    const QTextCursor before = m_editor->textCursor();
    QTextCursor wrapped(m_editor->document());
    wrapped.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_editor->setTextCursor(wrapped);
    if (m_editor->find(text, flags)) {
        return true;
    }
    m_editor->setTextCursor(before);
    return false;
}

void TextFindBar::markMatches()
{
    QList<QTextEdit::ExtraSelection> marks;
    const QString text = m_text->text();
    if (!text.isEmpty()) {
        QTextCharFormat mark;
        mark.setBackground(themeColors().primaryContainer);
        QTextDocument* doc = m_editor->document();
        for (QTextCursor found = doc->find(text); !found.isNull(); found = doc->find(text, found)) {
            marks.append({ found, mark });
        }
    }
    m_editor->setExtraSelections(marks);
    if (text.isEmpty()) {
        m_status->clear();
    } else if (marks.isEmpty()) {
        m_status->setText(QStringLiteral("未找到"));
    } else {
        m_status->setText(QStringLiteral("%1 处").arg(marks.size()));
    }
}

void TextFindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

RichTextToolbar::RichTextToolbar(NoteEditor* editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("richTextToolbar"));
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_row = new QWidget;
    auto* flow = new FlowLayout(m_row);
    layout->addWidget(m_row);
    m_findBar = new TextFindBar(editor);
    layout->addWidget(m_findBar);

    QToolButton* undo
        = addButton(QStringLiteral("undoButton"), QStringLiteral("undo"), QStringLiteral("撤销"), false);
    QToolButton* redo
        = addButton(QStringLiteral("redoButton"), QStringLiteral("redo"), QStringLiteral("重做"), false);
    undo->setEnabled(editor->document()->isUndoAvailable());
    redo->setEnabled(editor->document()->isRedoAvailable());
    connect(undo, &QToolButton::clicked, editor, &QTextEdit::undo);
    connect(redo, &QToolButton::clicked, editor, &QTextEdit::redo);
    connect(editor, &QTextEdit::undoAvailable, undo, &QToolButton::setEnabled);
    connect(editor, &QTextEdit::redoAvailable, redo, &QToolButton::setEnabled);

    m_font = new QFontComboBox;
    m_font->setObjectName(QStringLiteral("fontFamilyBox"));
    m_font->setToolTip(QStringLiteral("字体"));
    m_font->setMaximumWidth(170);
    m_font->setEditable(false);
    flow->addWidget(m_font);
    connect(m_font, &QComboBox::activated, this, [this]() {
        m_editor->applyFontFamily(m_font->currentFont().family());
        m_editor->setFocus();
    });

    m_size = new QComboBox;
    m_size->setObjectName(QStringLiteral("fontSizeBox"));
    m_size->setToolTip(QStringLiteral("字号"));
    for (int points : { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 48, 72 }) {
        m_size->addItem(QString::number(points), points);
    }
    flow->addWidget(m_size);
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        m_editor->applyFontSize(m_size->itemData(index).toDouble());
        m_editor->setFocus();
    });

    using Inline = NoteEditor::Inline;
    auto inlineButton = [this](const char* name, const char* icon, const char* tip, Inline kind,
                            QKeySequence key) {
        QToolButton* b = addButton(QLatin1String(name), QLatin1String(icon), QString::fromUtf8(tip), true);
        connect(b, &QToolButton::clicked, this, [this, kind]() { m_editor->toggleInline(kind); });
        if (!key.isEmpty()) {
            b->setToolTip(b->toolTip() + QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText)));
            auto* shortcut = new QShortcut(key, m_editor);
            shortcut->setContext(Qt::WidgetShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, kind]() { m_editor->toggleInline(kind); });
        }
        return b;
    };
    m_bold = inlineButton("boldButton", "format_bold", "加粗", Inline::Bold, QKeySequence::Bold);
    m_italic = inlineButton("italicButton", "format_italic", "斜体", Inline::Italic, QKeySequence::Italic);
    m_underline = inlineButton(
        "underlineButton", "format_underlined", "下划线", Inline::Underline, QKeySequence::Underline);
    m_strike = inlineButton("strikeButton", "format_strikethrough", "删除线", Inline::Strike, {});
    m_code = inlineButton("codeButton", "code", "行内代码", Inline::Code, {});

    QToolButton* textColor = addButton(QStringLiteral("textColorButton"), QStringLiteral("format_color_text"),
        QStringLiteral("文字颜色"), false);
    m_textColors = new ColorPaletteMenu(this);
    m_textColors->setObjectName(QStringLiteral("textColorMenu"));
    connect(textColor, &QToolButton::clicked, this,
        [this, textColor]() { popupPalette(textColor, m_textColors); });
    connect(m_textColors, &ColorPaletteMenu::colorPicked, this, [this](const QColor& color) {
        m_editor->applyTextColor(color);
        m_editor->setFocus();
    });
    QToolButton* background = addButton(QStringLiteral("backgroundColorButton"),
        QStringLiteral("format_color_fill"), QStringLiteral("背景颜色"), false);
    m_backgroundColors = new ColorPaletteMenu(this);
    m_backgroundColors->setObjectName(QStringLiteral("backgroundColorMenu"));
    connect(background, &QToolButton::clicked, this,
        [this, background]() { popupPalette(background, m_backgroundColors); });
    connect(m_backgroundColors, &ColorPaletteMenu::colorPicked, this, [this](const QColor& color) {
        m_editor->applyBackgroundColor(color);
        m_editor->setFocus();
    });

    QToolButton* clear = addButton(QStringLiteral("clearFormatButton"), QStringLiteral("format_clear"),
        QStringLiteral("清除格式"), false);
    connect(clear, &QToolButton::clicked, editor, &NoteEditor::clearRunFormats);

    m_heading = new QComboBox;
    m_heading->setObjectName(QStringLiteral("headingBox"));
    m_heading->setToolTip(QStringLiteral("标题级别"));
    m_heading->addItem(QStringLiteral("正文"), 0);
    for (int level = 1; level <= 6; ++level) {
        m_heading->addItem(QStringLiteral("标题 %1").arg(level), level);
    }
    flow->addWidget(m_heading);
    connect(m_heading, &QComboBox::activated, this, [this](int index) {
        m_editor->applyHeadingLevel(m_heading->itemData(index).toInt());
        m_editor->setFocus();
    });

    using List = NoteEditor::List;
    auto listButton = [this](const char* name, const char* icon, const char* tip, List kind) {
        QToolButton* b = addButton(QLatin1String(name), QLatin1String(icon), QString::fromUtf8(tip), true);
        connect(b, &QToolButton::clicked, this, [this, kind]() { m_editor->toggleList(kind); });
        return b;
    };
    m_ordered = listButton("orderedListButton", "format_list_numbered", "编号列表", List::Ordered);
    m_bullet = listButton("bulletListButton", "format_list_bulleted", "项目符号列表", List::Bullet);
    m_check = listButton("checkListButton", "checklist", "待办清单", List::Check);

    m_codeBlock = addButton(
        QStringLiteral("codeBlockButton"), QStringLiteral("data_object"), QStringLiteral("代码块"), true);
    connect(m_codeBlock, &QToolButton::clicked, editor, &NoteEditor::toggleCodeBlock);
    m_quote = addButton(
        QStringLiteral("quoteButton"), QStringLiteral("format_quote"), QStringLiteral("引用"), true);
    connect(m_quote, &QToolButton::clicked, editor, &NoteEditor::toggleQuote);

    QToolButton* indent = addButton(QStringLiteral("indentButton"), QStringLiteral("format_indent_increase"),
        QStringLiteral("增加缩进"), false);
    connect(indent, &QToolButton::clicked, this, [this]() { m_editor->changeIndent(1); });
    QToolButton* outdent = addButton(QStringLiteral("outdentButton"),
        QStringLiteral("format_indent_decrease"), QStringLiteral("减少缩进"), false);
    connect(outdent, &QToolButton::clicked, this, [this]() { m_editor->changeIndent(-1); });

    m_link = addButton(QStringLiteral("linkButton"), QStringLiteral("link"), QStringLiteral("链接"), true);
    connect(m_link, &QToolButton::clicked, this, &RichTextToolbar::askLink);

    QToolButton* find
        = addButton(QStringLiteral("findButton"), QStringLiteral("search"), QStringLiteral("查找"), false);
    connect(find, &QToolButton::clicked, this, &RichTextToolbar::openFind);
    auto* findKey = new QShortcut(QKeySequence::Find, editor);
    findKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QShortcut::activated, this, &RichTextToolbar::openFind);

    connect(editor, &NoteEditor::formatStateChanged, this, &RichTextToolbar::showState);
    showState();
}

QToolButton* RichTextToolbar::addButton(
    const QString& name, const QString& icon, const QString& tip, bool checkable)
{
    auto* button = new FormatButton;
    makeIconButton(button, name, icon, 20, themeColors().onSurfaceVariant, tip);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    m_row->layout()->addWidget(button);
    return button;
}

void RichTextToolbar::openFind()
{
    m_findBar->open();
}

void RichTextToolbar::popupPalette(QToolButton* button, ColorPaletteMenu* menu)
{
    // popup(), not exec(): no nested event loop.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void RichTextToolbar::askLink()
{
    // The button only shows the state; the dialog decides.
    showState();
    QPointer<NoteEditor> editor(m_editor);
    const QTextCursor selection = m_editor->textCursor();
    auto* dialog = new LinkDialog(m_editor->linkAtCursor(), [editor, selection](QString address) {
        if (!editor) {
            return;
        }
        // The dialog took the focus; the command works on the selection as it was.
        editor->setTextCursor(selection);
        editor->applyLink(address);
        editor->setFocus();
    });
    dialog->open();
    dialog->focusAddress();
}

void RichTextToolbar::showState()
{
    using Inline = NoteEditor::Inline;
    const std::pair<QToolButton*, Inline> toggles[] = {
        { m_bold, Inline::Bold },
        { m_italic, Inline::Italic },
        { m_underline, Inline::Underline },
        { m_strike, Inline::Strike },
        { m_code, Inline::Code },
    };
    for (const auto& [button, kind] : toggles) {
        button->setChecked(m_editor->hasInline(kind));
    }
    const NoteEditor::List list = m_editor->listKind();
    m_ordered->setChecked(list == NoteEditor::List::Ordered);
    m_bullet->setChecked(list == NoteEditor::List::Bullet);
    m_check->setChecked(list == NoteEditor::List::Check);
    m_codeBlock->setChecked(m_editor->isCodeBlock());
    m_quote->setChecked(m_editor->isQuote());
    m_link->setChecked(!m_editor->linkAtCursor().isEmpty());

    const QTextCharFormat format = m_editor->textCursor().charFormat();
    const QFont defaultFont = m_editor->document()->defaultFont();
    {
        const QSignalBlocker blocker(m_font);
        const QStringList families = format.fontFamilies().toStringList();
        // The default font is a list of candidates: show the one actually used.
        m_font->setCurrentFont(
            QFont(families.isEmpty() ? QFontInfo(defaultFont).family() : families.first()));
    }
    {
        const QSignalBlocker blocker(m_size);
        // The default font is sized in pixels: its size in points is what it comes to on this screen.
        const double points = format.hasProperty(QTextFormat::FontPointSize)
            ? format.fontPointSize()
            : QFontInfo(defaultFont).pointSizeF();
        const int index = points == qRound(points) ? m_size->findData(qRound(points)) : -1;
        m_size->setCurrentIndex(index);
        // A size that is not in the list is shown all the same, rounded to a tenth.
        m_size->setPlaceholderText(index < 0 ? QString::number(qRound(points * 10) / 10.0) : QString());
    }
    {
        const QSignalBlocker blocker(m_heading);
        m_heading->setCurrentIndex(qBound(0, m_editor->headingLevel(), 6));
    }
}
