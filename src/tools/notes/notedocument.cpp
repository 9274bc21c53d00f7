#include "tools/notes/notedocument.h"

#include "tools/notes/deltaconvert.h"

#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <climits>
#include <vector>

namespace notes {

bool isCodeBlockFormat(const QTextBlockFormat& format)
{
    return format.hasProperty(QTextFormat::BlockCodeFence)
        || format.hasProperty(QTextFormat::BlockCodeLanguage);
}

bool isQuoteFormat(const QTextBlockFormat& format)
{
    return format.intProperty(QTextFormat::BlockQuoteLevel) > 0;
}

namespace {
// The first line of a body read by the converter: the formats it gives a line with these attributes
// are the ones the editor must make.
QTextBlock sampleLine(QTextDocument* doc, const char* attributes)
{
    deltaToDocument(
        QStringLiteral(R"([{"insert":"x\n","attributes":%1}])").arg(QLatin1String(attributes)), doc);
    return doc->begin();
}

const QTextBlockFormat& quoteFormat()
{
    static const QTextBlockFormat format = []() {
        QTextDocument doc;
        return sampleLine(&doc, R"({"blockquote":true})").blockFormat();
    }();
    return format;
}

struct CodeLine {
    QTextBlockFormat block;
    QTextCharFormat blockChar;
};

const CodeLine& codeLineFormat()
{
    static const CodeLine format = []() {
        QTextDocument doc;
        const QTextBlock block = sampleLine(&doc, R"({"code-block":true})");
        return CodeLine { block.blockFormat(), block.charFormat() };
    }();
    return format;
}

void clearPropertiesOf(QTextFormat* format, const QTextFormat& sample)
{
    const auto properties = sample.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() != QTextFormat::ObjectIndex) {
            format->clearProperty(it.key());
        }
    }
}

void mergeProperties(QTextFormat* format, const QTextFormat& sample)
{
    const auto properties = sample.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() != QTextFormat::ObjectIndex) {
            format->setProperty(it.key(), it.value());
        }
    }
}
} // namespace

// A run's format as the converter would read it back: the code look where it gives one, no look-only
// leftovers elsewhere, and no properties standing for "off".
void canonicalRun(QTextCharFormat* format, bool inCodeBlock)
{
    if (format->hasProperty(DeltaCodeProperty) && !format->boolProperty(DeltaCodeProperty)) {
        format->clearProperty(DeltaCodeProperty);
    }
    if (format->hasProperty(QTextFormat::FontWeight)) {
        if (format->fontWeight() >= QFont::DemiBold) {
            format->setFontWeight(QFont::Bold);
        } else {
            format->clearProperty(QTextFormat::FontWeight);
        }
    }
    for (int property :
        { int(QTextFormat::FontItalic), int(QTextFormat::FontStrikeOut), int(QTextFormat::FontUnderline) }) {
        if (format->hasProperty(property) && !format->boolProperty(property)) {
            format->clearProperty(property);
        }
    }
    if (format->hasProperty(QTextFormat::TextUnderlineStyle) && !format->fontUnderline()) {
        format->clearProperty(QTextFormat::TextUnderlineStyle);
    }

    const bool code = format->boolProperty(DeltaCodeProperty);
    const QStringList families = format->fontFamilies().toStringList();
    const bool ownFont = !families.isEmpty() && !families.first().isEmpty()
        && !((code || inCodeBlock) && families.first() == deltaCodeFamily);
    if (code || (inCodeBlock && !ownFont)) {
        format->setFontFixedPitch(true);
        if (!ownFont) {
            format->setFontFamilies(QStringList { deltaCodeFamily });
        }
    } else {
        format->clearProperty(QTextFormat::FontFixedPitch);
        if (!ownFont && format->hasProperty(QTextFormat::FontFamilies)) {
            format->clearProperty(QTextFormat::FontFamilies);
        }
    }
}

QColor canonicalColor(const QColor& color)
{
    return QColor::fromRgba(color.rgba());
}

namespace {
bool isNumbered(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha
        || style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman
        || style == QTextListFormat::ListUpperRoman;
}
} // namespace

// What the writer makes of a line: its kind and its one indent level.
LineState lineState(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    LineState state;
    state.level = format.indent();
    const QTextList* list = block.textList();
    if (!list) {
        return state;
    }
    state.level += qMax(0, list->format().indent() - 1);
    const auto marker = format.marker();
    state.kind = marker == QTextBlockFormat::MarkerType::Checked ? LineKind::Checked
        : marker == QTextBlockFormat::MarkerType::Unchecked      ? LineKind::Unchecked
        : isNumbered(list->format().style())                     ? LineKind::Ordered
                                                                 : LineKind::Bullet;
    return state;
}

namespace {
// The list the reader opens for a level.
QTextListFormat listFormatFor(bool ordered, int level)
{
    QTextListFormat format;
    format.setStyle(ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    format.setIndent(level + 1);
    return format;
}
} // namespace

void setBlockFormatIfChanged(const QTextBlock& block, const QTextBlockFormat& format)
{
    if (format != block.blockFormat()) {
        QTextCursor(block).setBlockFormat(format);
    }
}

namespace {
void setIndentProperty(QTextBlockFormat* format, int level)
{
    if (level > 0) {
        format->setIndent(level);
    } else {
        format->clearProperty(QTextFormat::BlockIndent);
    }
}

void setMarkerProperty(QTextBlockFormat* format, LineKind kind)
{
    if (kind == LineKind::Checked) {
        format->setMarker(QTextBlockFormat::MarkerType::Checked);
    } else if (kind == LineKind::Unchecked) {
        format->setMarker(QTextBlockFormat::MarkerType::Unchecked);
    } else {
        format->clearProperty(QTextFormat::BlockMarker);
    }
}
} // namespace

// Puts a line into the given kind and level; the lists are joined up by normalizeNoteDocument.
void applyLineState(const QTextBlock& block, LineState state)
{
    QTextBlockFormat format = block.blockFormat();
    setMarkerProperty(&format, state.kind);
    if (state.kind == LineKind::None) {
        format.clearProperty(QTextFormat::ObjectIndex);
        setIndentProperty(&format, state.level);
        setBlockFormatIfChanged(block, format);
        return;
    }
    format.clearProperty(QTextFormat::BlockIndent);
    const QTextListFormat wanted = listFormatFor(state.kind == LineKind::Ordered, state.level);
    if (QTextList* list = block.textList(); list && list->format() == wanted) {
        setBlockFormatIfChanged(block, format);
        return;
    }
    format.clearProperty(QTextFormat::ObjectIndex);
    setBlockFormatIfChanged(block, format);
    QTextCursor(block).createList(wanted);
}

namespace {
// Changes the runs of a line; collected first, as changing a format can merge fragments.
void changeBlockRuns(const QTextBlock& block, const std::function<void(QTextCharFormat*)>& change)
{
    struct Piece {
        int from;
        int length;
        QTextCharFormat format;
    };
    std::vector<Piece> pieces;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        QTextCharFormat format = fragment.charFormat();
        if (format.objectType() != QTextFormat::NoObject) {
            continue;
        }
        change(&format);
        if (format != fragment.charFormat()) {
            pieces.push_back({ fragment.position(), fragment.length(), format });
        }
    }
    if (pieces.empty()) {
        return;
    }
    QTextCursor cursor(block);
    for (const Piece& piece : pieces) {
        cursor.setPosition(piece.from);
        cursor.setPosition(piece.from + piece.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(piece.format);
    }
}

void normalizeRuns(const QTextBlock& block)
{
    const bool inCodeBlock = isCodeBlockFormat(block.blockFormat());
    changeBlockRuns(block, [inCodeBlock](QTextCharFormat* format) { canonicalRun(format, inCodeBlock); });
}
} // namespace

void withoutCodeLook(QTextCharFormat* format)
{
    format->clearProperty(QTextFormat::FontFixedPitch);
    if (format->fontFamilies().toStringList() == QStringList { deltaCodeFamily }) {
        format->clearProperty(QTextFormat::FontFamilies);
    }
}

// Heading, list, code block and quote exclude each other: turning one on turns the others off.
void clearLineKinds(const QTextBlock& block, bool keepList)
{
    QTextBlockFormat format = block.blockFormat();
    format.clearProperty(QTextFormat::HeadingLevel);
    clearPropertiesOf(&format, quoteFormat());
    const bool wasCode = isCodeBlockFormat(format);
    format.clearProperty(QTextFormat::BlockCodeFence);
    format.clearProperty(QTextFormat::BlockCodeLanguage);
    setBlockFormatIfChanged(block, format);
    if (wasCode) {
        QTextCharFormat blockChar = block.charFormat();
        withoutCodeLook(&blockChar);
        QTextCursor(block).setBlockCharFormat(blockChar);
        // Runs that only had the code block's look lose it.
        changeBlockRuns(block, [](QTextCharFormat* f) {
            if (!f->boolProperty(DeltaCodeProperty)) {
                withoutCodeLook(f);
            }
        });
    }
    if (!keepList && block.textList()) {
        applyLineState(block, { LineKind::None, lineState(block).level });
    }
}

void setCodeBlock(const QTextBlock& block, bool on)
{
    clearLineKinds(block, false);
    if (!on) {
        return;
    }
    QTextBlockFormat format = block.blockFormat();
    mergeProperties(&format, codeLineFormat().block);
    setBlockFormatIfChanged(block, format);
    QTextCharFormat blockChar = block.charFormat();
    mergeProperties(&blockChar, codeLineFormat().blockChar);
    QTextCursor(block).setBlockCharFormat(blockChar);
}

void setQuote(const QTextBlock& block, bool on)
{
    clearLineKinds(block, false);
    if (!on) {
        return;
    }
    QTextBlockFormat format = block.blockFormat();
    mergeProperties(&format, quoteFormat());
    setBlockFormatIfChanged(block, format);
}

} // namespace notes

using namespace notes;

namespace {

// The walk that puts lines into lists, one line after another: the lists the next item may continue,
// and those already taken by a line before.
class ListWalk {
public:
    // Lists with an item before this position count as taken (a walk that starts mid-document).
    explicit ListWalk(int takenBefore = -1)
        : m_takenBefore(takenBefore)
    {
    }

    // The open lists at a line, as a walk from the top would have them, when every line before it
    // is in shape: the item that ends each level's run, found going back to where the lists began.
    void resumeAt(const QTextBlock& block)
    {
        int shallowest = INT_MAX;
        for (QTextBlock before = block.previous(); before.isValid() && shallowest > 0;
             before = before.previous()) {
            const LineState state = lineState(before);
            if (state.kind == LineKind::None) {
                break;
            }
            if (state.level < shallowest) {
                m_open.push_back({ state.level, state.kind == LineKind::Ordered, before.textList() });
                shallowest = state.level;
            }
        }
        std::reverse(m_open.begin(), m_open.end());
    }

    // Brings one line into shape; true when it changed its line format or its list.
    bool step(const QTextBlock& block)
    {
        const QTextBlockFormat was = block.blockFormat();
        const LineState state = lineState(block);
        QTextBlockFormat format = was;
        setMarkerProperty(&format, state.kind);
        if (state.kind == LineKind::None) {
            m_open.clear();
            format.clearProperty(QTextFormat::ObjectIndex);
            setIndentProperty(&format, state.level);
            setBlockFormatIfChanged(block, format);
        } else {
            const bool ordered = state.kind == LineKind::Ordered;
            while (!m_open.empty() && m_open.back().level > state.level) {
                m_open.pop_back();
            }
            if (!m_open.empty() && m_open.back().level == state.level && m_open.back().ordered != ordered) {
                m_open.pop_back();
            }
            format.clearProperty(QTextFormat::BlockIndent);
            QTextList* target
                = !m_open.empty() && m_open.back().level == state.level ? m_open.back().list : nullptr;
            if (!target) {
                const QTextListFormat wanted = listFormatFor(ordered, state.level);
                QTextList* current = block.textList();
                if (current && !taken(current) && current->format() == wanted) {
                    target = current;
                } else {
                    format.clearProperty(QTextFormat::ObjectIndex);
                    setBlockFormatIfChanged(block, format);
                    target = QTextCursor(block).createList(wanted);
                }
                m_taken.insert(target);
                m_open.push_back({ state.level, ordered, target });
            }
            format.setObjectIndex(target->objectIndex());
            setBlockFormatIfChanged(block, format);
        }
        normalizeRuns(block);
        return block.blockFormat() != was;
    }

    // After a line that needed nothing, the rest of the document is in shape already when the walk's
    // state there is the one it had before: no open list but the line's own, and no list this walk
    // took that goes on below it.
    bool settledAfter(const QTextBlock& block) const
    {
        const LineState state = lineState(block);
        if (state.kind != LineKind::None && state.level != 0) {
            return false;
        }
        const QTextList* own = block.textList();
        for (QTextList* list : m_taken) {
            if (list != own && list->count() > 0
                && list->item(list->count() - 1).position() > block.position()) {
                return false;
            }
        }
        return true;
    }

private:
    bool taken(QTextList* list) const
    {
        return m_taken.contains(list)
            || (m_takenBefore >= 0 && list->count() > 0 && list->item(0).position() < m_takenBefore);
    }

    struct OpenList {
        int level;
        bool ordered;
        QTextList* list;
    };
    std::vector<OpenList> m_open; // shallowest first
    QSet<QTextList*> m_taken;
    int m_takenBefore;
};

} // namespace

void normalizeNoteDocument(QTextDocument* doc)
{
    QTextCursor edit(doc);
    edit.beginEditBlock();
    ListWalk walk;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        walk.step(block);
    }
    edit.endEditBlock();
}

void normalizeNoteLines(QTextDocument* doc, int from, int to)
{
    // One line more on each side costs nothing and spares thinking about an edit at a line's edge.
    QTextBlock first = doc->findBlock(qMax(0, from));
    if (!first.isValid()) {
        first = doc->lastBlock();
    }
    if (first.previous().isValid()) {
        first = first.previous();
    }
    QTextBlock last = doc->findBlock(qMax(from, to));
    if (!last.isValid()) {
        last = doc->lastBlock();
    }
    if (last.next().isValid()) {
        last = last.next();
    }
    QTextCursor edit(doc);
    edit.beginEditBlock();
    ListWalk walk(first.position());
    walk.resumeAt(first);
    QTextBlock block = first;
    for (;; block = block.next()) {
        walk.step(block);
        if (block == last) {
            break;
        }
    }
    // The lines below follow until the walk's state is the one they were put in shape with.
    for (block = block.next(); block.isValid(); block = block.next()) {
        if (!walk.step(block) && walk.settledAfter(block)) {
            break;
        }
    }
    edit.endEditBlock();
}
