#include "page/homepage/noteeditor.h"

#include "theme/themedata.h"
#include "tools/notes/deltaconvert.h"
#include "tools/notes/notedocument.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <memory>
#include <vector>

using namespace notes;

namespace {

const QString kDeltaMime = QStringLiteral("application/x-varnek-delta");

// Display only: headings larger, links and inline code marked. These formats live in the layout, never
// in the document, so they are not stored.
class NoteHighlighter : public QSyntaxHighlighter {
public:
    explicit NoteHighlighter(QTextDocument* doc)
        : QSyntaxHighlighter(doc)
    {
    }

protected:
    void highlightBlock(const QString&) override
    {
        const QTextBlock block = currentBlock();
        const int level = block.blockFormat().headingLevel();
        const bool inCodeBlock = isCodeBlockFormat(block.blockFormat());
        static const double scale[] = { 1.0, 2.0, 1.6, 1.35, 1.2, 1.1, 1.0 };
        const double base
            = document()->defaultFont().pointSizeF() > 0 ? document()->defaultFont().pointSizeF() : 11;
        const ColorScheme& c = themeColors();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat own = fragment.charFormat();
            QTextCharFormat look;
            if (level >= 1 && level <= 6) {
                look.setFontWeight(QFont::Bold);
                if (!own.hasProperty(QTextFormat::FontPointSize)) {
                    look.setFontPointSize(base * scale[level]);
                }
            }
            if (own.isAnchor()) {
                if (!own.hasProperty(QTextFormat::ForegroundBrush)) {
                    look.setForeground(c.primary);
                }
                look.setFontUnderline(true);
            }
            if (own.boolProperty(DeltaCodeProperty) && !inCodeBlock
                && !own.hasProperty(QTextFormat::BackgroundBrush)) {
                look.setBackground(c.surfaceVariant);
            }
            if (!look.properties().isEmpty()) {
                setFormat(fragment.position() - block.position(), fragment.length(), look);
            }
        }
    }
};

} // namespace

NoteEditor::NoteEditor(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
    new NoteHighlighter(document());
    connect(this, &QTextEdit::cursorPositionChanged, this, &NoteEditor::formatStateChanged);
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& format) {
        // What is typed next to a kept "\r" is ordinary text, not another stand-in for it.
        if (format.hasProperty(DeltaRawCharProperty) && !textCursor().hasSelection()) {
            QTextCharFormat typing = format;
            typing.clearProperty(DeltaRawCharProperty);
            setCurrentCharFormat(typing);
        }
        Q_EMIT formatStateChanged();
    });
}

bool NoteEditor::setBody(const QString& json, QString* error)
{
    const bool ok = deltaToDocument(json, document(), error);
    // Opening is not an edit: no undo step, and the document stays unmodified.
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    normalizeNoteDocument(document());
    document()->setUndoRedoEnabled(undo);
    document()->setModified(false);
    moveCursor(QTextCursor::End);
    Q_EMIT formatStateChanged();
    return ok;
}

QString NoteEditor::body() const
{
    return documentToDelta(document());
}

// ---- run formats

void NoteEditor::changeRuns(const RunChange& change)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat format = cursor.charFormat();
        change(format);
        canonicalRun(&format, isCodeBlockFormat(cursor.blockFormat()));
        setCurrentCharFormat(format);
        Q_EMIT formatStateChanged();
        return;
    }
    struct Piece {
        int from;
        int to;
        QTextCharFormat format;
    };
    std::vector<Piece> pieces;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const bool inCodeBlock = isCodeBlockFormat(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            QTextCharFormat format = fragment.charFormat();
            if (from >= to || format.objectType() != QTextFormat::NoObject) {
                continue;
            }
            change(format);
            canonicalRun(&format, inCodeBlock);
            if (format != fragment.charFormat()) {
                pieces.push_back({ from, to, format });
            }
        }
    }
    if (!pieces.empty()) {
        QTextCursor edit(document());
        edit.beginEditBlock();
        for (const Piece& piece : pieces) {
            edit.setPosition(piece.from);
            edit.setPosition(piece.to, QTextCursor::KeepAnchor);
            edit.setCharFormat(piece.format);
        }
        edit.endEditBlock();
    }
    Q_EMIT formatStateChanged();
}

bool NoteEditor::allRuns(const std::function<bool(const QTextCharFormat&)>& test) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        return test(cursor.charFormat());
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    bool any = false;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (qMax(start, fragment.position()) >= qMin(end, fragment.position() + fragment.length())) {
                continue;
            }
            if (!test(fragment.charFormat())) {
                return false;
            }
            any = true;
        }
    }
    return any;
}

namespace {
bool formatHas(const QTextCharFormat& format, NoteEditor::Inline kind)
{
    switch (kind) {
    case NoteEditor::Inline::Bold:
        return format.fontWeight() >= QFont::DemiBold;
    case NoteEditor::Inline::Italic:
        return format.fontItalic();
    case NoteEditor::Inline::Underline:
        return format.fontUnderline();
    case NoteEditor::Inline::Strike:
        return format.fontStrikeOut();
    case NoteEditor::Inline::Code:
        return format.boolProperty(DeltaCodeProperty);
    }
    return false;
}

void setFormatHas(QTextCharFormat& format, NoteEditor::Inline kind, bool on)
{
    switch (kind) {
    case NoteEditor::Inline::Bold:
        on ? format.setFontWeight(QFont::Bold) : format.clearProperty(QTextFormat::FontWeight);
        break;
    case NoteEditor::Inline::Italic:
        on ? format.setFontItalic(true) : format.clearProperty(QTextFormat::FontItalic);
        break;
    case NoteEditor::Inline::Underline:
        format.clearProperty(QTextFormat::FontUnderline);
        on ? format.setFontUnderline(true) : format.clearProperty(QTextFormat::TextUnderlineStyle);
        break;
    case NoteEditor::Inline::Strike:
        on ? format.setFontStrikeOut(true) : format.clearProperty(QTextFormat::FontStrikeOut);
        break;
    case NoteEditor::Inline::Code:
        if (on) {
            format.setProperty(DeltaCodeProperty, true);
        } else {
            format.clearProperty(DeltaCodeProperty);
            // The code look goes with it; canonicalRun gives it back inside a code block.
            withoutCodeLook(&format);
        }
        break;
    }
}
} // namespace

bool NoteEditor::hasInline(Inline format) const
{
    return allRuns([format](const QTextCharFormat& f) { return formatHas(f, format); });
}

void NoteEditor::toggleInline(Inline format)
{
    const bool on = !hasInline(format);
    changeRuns([format, on](QTextCharFormat& f) { setFormatHas(f, format, on); });
}

void NoteEditor::applyTextColor(const QColor& color)
{
    changeRuns([color](QTextCharFormat& f) {
        color.isValid() ? f.setForeground(canonicalColor(color)) : f.clearForeground();
    });
}

void NoteEditor::applyBackgroundColor(const QColor& color)
{
    changeRuns([color](QTextCharFormat& f) {
        color.isValid() ? f.setBackground(canonicalColor(color)) : f.clearBackground();
    });
}

void NoteEditor::applyFontFamily(const QString& family)
{
    changeRuns([family](QTextCharFormat& f) {
        if (family.isEmpty()) {
            f.clearProperty(QTextFormat::FontFamilies);
        } else {
            f.setFontFamilies(QStringList { family });
        }
    });
}

void NoteEditor::applyFontSize(qreal points)
{
    changeRuns([points](QTextCharFormat& f) {
        f.clearProperty(QTextFormat::FontSizeAdjustment);
        if (points > 0) {
            f.setFontPointSize(points);
        } else {
            f.clearProperty(QTextFormat::FontPointSize);
        }
    });
}

void NoteEditor::clearRunFormats()
{
    changeRuns([](QTextCharFormat& f) {
        QTextCharFormat plain;
        // A placeholder keeps the character it stands for.
        if (f.hasProperty(DeltaRawCharProperty)) {
            plain.setProperty(DeltaRawCharProperty, f.property(DeltaRawCharProperty));
        }
        f = plain;
    });
}

QString NoteEditor::linkAtCursor() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        QString href;
        const bool same = allRuns([&href](const QTextCharFormat& f) {
            if (href.isEmpty()) {
                href = f.anchorHref();
            }
            return f.isAnchor() && f.anchorHref() == href;
        });
        return same ? href : QString();
    }
    const QTextCharFormat format = cursor.charFormat();
    return format.isAnchor() ? format.anchorHref() : QString();
}

void NoteEditor::applyLink(const QString& address)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        const QTextCharFormat here = cursor.charFormat();
        if (here.isAnchor()) {
            // The whole link the cursor stands in: the neighbouring fragments with the same address.
            const QTextBlock block = cursor.block();
            int from = -1;
            int to = -1;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const bool match
                    = f.charFormat().isAnchor() && f.charFormat().anchorHref() == here.anchorHref();
                if (match && from < 0) {
                    from = f.position();
                }
                if (match) {
                    to = f.position() + f.length();
                }
                if (!match && from >= 0 && to < cursor.position()) {
                    from = -1;
                } else if (!match && from >= 0) {
                    break;
                }
            }
            if (from >= 0 && from <= cursor.position() && cursor.position() <= to) {
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                setTextCursor(cursor);
            }
        } else if (!address.isEmpty()) {
            // Nothing chosen: the address itself becomes the linked text.
            QTextCharFormat format = here;
            format.setAnchor(true);
            format.setAnchorHref(address);
            canonicalRun(&format, isCodeBlockFormat(cursor.blockFormat()));
            cursor.insertText(address, format);
            setTextCursor(cursor);
            Q_EMIT formatStateChanged();
            return;
        }
    }
    changeRuns([address](QTextCharFormat& f) {
        if (address.isEmpty()) {
            f.clearProperty(QTextFormat::IsAnchor);
            f.clearProperty(QTextFormat::AnchorHref);
            f.clearProperty(QTextFormat::AnchorName);
        } else {
            f.setAnchor(true);
            f.setAnchorHref(address);
        }
    });
}

// ---- line formats

QList<QTextBlock> NoteEditor::selectedBlocks() const
{
    const QTextCursor cursor = textCursor();
    QTextBlock first = document()->findBlock(cursor.selectionStart());
    QTextBlock last = document()->findBlock(cursor.selectionEnd());
    // A selection that ends at the start of a line does not take that line along.
    if (cursor.hasSelection() && last != first && cursor.selectionEnd() == last.position()) {
        last = last.previous();
    }
    QList<QTextBlock> blocks;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        blocks.append(block);
        if (block == last) {
            break;
        }
    }
    return blocks;
}

void NoteEditor::editAndNormalize(const std::function<void()>& edit, const QTextBlock& touched)
{
    // An edit reaches from where the selection began to where the cursor ends (a backspace ends
    // before it began), and the line it was made on when that is not the cursor's.
    const int startedAt = textCursor().selectionStart();
    QTextCursor group(document());
    group.beginEditBlock();
    edit();
    const QTextCursor after = textCursor();
    int from = qMin(startedAt, after.selectionStart());
    int to = qMax(after.selectionEnd(), from);
    if (touched.isValid()) {
        from = qMin(from, touched.position());
        to = qMax(to, touched.position() + touched.length() - 1);
    }
    if (m_normalizeWholeDocument) {
        normalizeNoteDocument(document());
    } else {
        normalizeNoteLines(document(), from, to);
    }
    group.endEditBlock();
    Q_EMIT formatStateChanged();
}

void NoteEditor::setNormalizeWholeDocument(bool whole)
{
    m_normalizeWholeDocument = whole;
}

void NoteEditor::changeLines(const LineChange& change)
{
    const QList<QTextBlock> blocks = selectedBlocks();
    editAndNormalize(
        [&]() {
            QTextCursor cursor(document());
            for (const QTextBlock& block : blocks) {
                cursor.setPosition(block.position());
                change(cursor, block);
            }
        },
        blocks.isEmpty() ? QTextBlock() : blocks.first());
}

int NoteEditor::headingLevel() const
{
    return textCursor().blockFormat().headingLevel();
}

void NoteEditor::applyHeadingLevel(int level)
{
    changeLines([level](QTextCursor&, const QTextBlock& block) {
        if (level > 0) {
            clearLineKinds(block, false);
        }
        QTextBlockFormat format = block.blockFormat();
        if (level >= 1 && level <= 6) {
            format.setHeadingLevel(level);
        } else {
            format.clearProperty(QTextFormat::HeadingLevel);
        }
        setBlockFormatIfChanged(block, format);
    });
}

NoteEditor::List NoteEditor::listKind() const
{
    switch (lineState(textCursor().block()).kind) {
    case LineKind::Ordered:
        return List::Ordered;
    case LineKind::Bullet:
        return List::Bullet;
    case LineKind::Checked:
    case LineKind::Unchecked:
        return List::Check;
    case LineKind::None:
        break;
    }
    return List::None;
}

void NoteEditor::toggleList(List kind)
{
    auto matches = [kind](LineKind line) {
        switch (kind) {
        case List::Ordered:
            return line == LineKind::Ordered;
        case List::Bullet:
            return line == LineKind::Bullet;
        case List::Check:
            return line == LineKind::Checked || line == LineKind::Unchecked;
        case List::None:
            return line == LineKind::None;
        }
        return false;
    };
    bool all = true;
    for (const QTextBlock& block : selectedBlocks()) {
        all = all && matches(lineState(block).kind);
    }
    const bool off = all || kind == List::None;
    changeLines([kind, off, matches](QTextCursor&, const QTextBlock& block) {
        LineState state = lineState(block);
        if (off) {
            state.kind = LineKind::None;
        } else if (!matches(state.kind)) {
            clearLineKinds(block, true);
            state.kind = kind == List::Ordered ? LineKind::Ordered
                : kind == List::Bullet         ? LineKind::Bullet
                                               : LineKind::Unchecked;
        }
        applyLineState(block, state);
    });
}

bool NoteEditor::isCodeBlock() const
{
    return isCodeBlockFormat(textCursor().blockFormat());
}

void NoteEditor::toggleCodeBlock()
{
    toggleLineKind(isCodeBlockFormat, setCodeBlock);
}

bool NoteEditor::isQuote() const
{
    return isQuoteFormat(textCursor().blockFormat());
}

void NoteEditor::toggleQuote()
{
    toggleLineKind(isQuoteFormat, setQuote);
}

void NoteEditor::toggleLineKind(
    bool (*isKind)(const QTextBlockFormat&), void (*setKind)(const QTextBlock&, bool))
{
    // Off when every chosen line has it already, on for all of them otherwise.
    bool all = true;
    for (const QTextBlock& block : selectedBlocks()) {
        all = all && isKind(block.blockFormat());
    }
    changeLines([all, setKind](QTextCursor&, const QTextBlock& block) { setKind(block, !all); });
}

void NoteEditor::changeIndent(int delta)
{
    changeLines([delta](QTextCursor&, const QTextBlock& block) {
        LineState state = lineState(block);
        state.level = qBound(0, state.level + delta, maxIndent);
        applyLineState(block, state);
    });
}

// ---- keys, mouse, painting, clipboard

bool NoteEditor::handleStructureKey(QKeyEvent* event)
{
    QTextCursor cursor = textCursor();
    const int key = event->key();
    const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier));
    const LineState state = lineState(cursor.block());

    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain && !cursor.hasSelection()) {
        // Enter on an empty list item leaves the list.
        if (state.kind != LineKind::None && cursor.block().text().isEmpty()) {
            editAndNormalize([&]() { applyLineState(cursor.block(), { LineKind::None, state.level }); });
            return true;
        }
        const bool headingEnd = cursor.blockFormat().headingLevel() > 0 && cursor.atBlockEnd();
        editAndNormalize([&]() {
            QTextEdit::keyPressEvent(event);
            const QTextBlock next = textCursor().block();
            // A new line after a heading is body text; after a ticked item it is an open one.
            if (headingEnd) {
                QTextBlockFormat format = next.blockFormat();
                format.clearProperty(QTextFormat::HeadingLevel);
                setBlockFormatIfChanged(next, format);
            }
            if (state.kind == LineKind::Checked) {
                applyLineState(next, { LineKind::Unchecked, state.level });
            }
        });
        // A link does not run on into the new line.
        QTextCharFormat typing = textCursor().charFormat();
        if (typing.isAnchor() && textCursor().atBlockEnd()) {
            typing.clearProperty(QTextFormat::IsAnchor);
            typing.clearProperty(QTextFormat::AnchorHref);
            typing.clearProperty(QTextFormat::AnchorName);
            setCurrentCharFormat(typing);
        }
        return true;
    }
    if (key == Qt::Key_Backspace && plain && !cursor.hasSelection() && cursor.atBlockStart()
        && state.kind != LineKind::None) {
        // Backspace at the start of a list item ends the item and keeps its level.
        editAndNormalize([&]() { applyLineState(cursor.block(), { LineKind::None, state.level }); });
        return true;
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab)
        && ((state.kind != LineKind::None && cursor.atBlockStart()) || selectedBlocks().size() > 1)) {
        changeIndent(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier) ? 1 : -1);
        return true;
    }
    return false;
}

void NoteEditor::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (handleStructureKey(event)) {
        event->accept();
        return;
    }
    const int key = event->key();
    const bool structural = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace
        || key == Qt::Key_Delete || key == Qt::Key_Tab || key == Qt::Key_Backtab
        || event->matches(QKeySequence::Cut) || (textCursor().hasSelection() && !event->text().isEmpty());
    if (structural) {
        // Joining or splitting lines can leave lists apart that belong together: tidy up in the
        // same undo step.
        editAndNormalize([&]() { QTextEdit::keyPressEvent(event); });
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void NoteEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !isReadOnly()) {
        const QPointF pos
            = event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        const QTextBlock block = document()->documentLayout()->blockWithMarkerAt(pos);
        const LineState state = block.isValid() ? lineState(block) : LineState();
        if (state.kind == LineKind::Checked || state.kind == LineKind::Unchecked) {
            editAndNormalize(
                [&]() {
                    applyLineState(block,
                        { state.kind == LineKind::Checked ? LineKind::Unchecked : LineKind::Checked,
                            state.level });
                },
                block);
            event->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

QTextBlock NoteEditor::firstBlockFrom(int y) const
{
    // Lines are laid out top to bottom in their order, so the first one reaching y is found by halves
    // (a hit test would walk every line above it).
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    int low = 0;
    int high = document()->blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (layout->blockBoundingRect(document()->findBlockByNumber(middle)).bottom() < y) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return document()->findBlockByNumber(low);
}

void NoteEditor::paintEvent(QPaintEvent* event)
{
    // Code blocks on a shaded band and quotes with a bar at their side, under the text.
    QPainter painter(viewport());
    const ColorScheme& c = themeColors();
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const qreal margin = document()->documentMargin();
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    for (QTextBlock block = firstBlockFrom(top); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() > bottom) {
            break;
        }
        const QTextBlockFormat format = block.blockFormat();
        if (isCodeBlockFormat(format)) {
            const QRectF band(
                margin - 4, rect.top(), document()->textWidth() - 2 * margin + 8, rect.height());
            painter.fillRect(band.translated(offset), c.surfaceVariant);
        }
        if (isQuoteFormat(format)) {
            const QRectF bar(
                rect.left() + format.indent() * document()->indentWidth() + 6, rect.top(), 4, rect.height());
            painter.fillRect(bar.translated(offset), c.outlineVariant);
        }
    }
    painter.end();
    QTextEdit::paintEvent(event);
}

namespace {
// The selection as a document of its own, its first line keeping its own line formats.
QString selectionDelta(const QTextCursor& selection)
{
    std::unique_ptr<QTextDocument> copy(selection.document()->clone());
    QTextCursor cursor(copy.get());
    cursor.setPosition(selection.selectionEnd());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const QTextBlock firstLine = selection.document()->findBlock(selection.selectionStart());
    const QTextBlockFormat firstFormat = copy->findBlockByNumber(firstLine.blockNumber()).blockFormat();
    cursor.setPosition(0);
    cursor.setPosition(selection.selectionStart(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextCursor(copy->begin()).setBlockFormat(firstFormat);
    return documentToDelta(copy.get());
}
} // namespace

QMimeData* NoteEditor::createMimeDataFromSelection() const
{
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    data->setData(kDeltaMime, selectionDelta(textCursor()).toUtf8());
    return data;
}

bool NoteEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(kDeltaMime) || QTextEdit::canInsertFromMimeData(source);
}

void NoteEditor::insertFromMimeData(const QMimeData* source)
{
    // Pasted text keeps only what a note can store: it goes through the note's own form first, so
    // that it looks the same after a save and reopen.
    QTextDocument pasted;
    if (source->hasFormat(kDeltaMime)) {
        deltaToDocument(QString::fromUtf8(source->data(kDeltaMime)), &pasted);
    } else if (source->hasHtml()) {
        QTextDocument html;
        html.setHtml(source->html());
        deltaToDocument(documentToDelta(&html), &pasted);
    } else if (source->hasText()) {
        editAndNormalize([&]() { textCursor().insertText(source->text()); });
        ensureCursorVisible();
        return;
    } else {
        return;
    }
    editAndNormalize([&]() {
        QTextCursor cursor = textCursor();
        cursor.insertFragment(QTextDocumentFragment(&pasted));
        setTextCursor(cursor);
    });
    ensureCursorVisible();
}
