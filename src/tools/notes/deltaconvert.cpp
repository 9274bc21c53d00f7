#include "tools/notes/deltaconvert.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <vector>

namespace {

constexpr QChar kCrPlaceholder(0x240D);
constexpr QChar kRawPlaceholder(0xFFFD);
constexpr QChar kByteOrderMark(0xFEFF);
constexpr qreal kQuoteMargin = 20;
// Guards against bodies that would make the layout draw absurd sizes; nothing the editor produces
// comes near these.
constexpr int kMaxIndent = 1000;
constexpr double kMaxPointSize = 1000;

// Characters QTextCursor::insertText turns into a paragraph break; in a Delta they are plain text.
bool breaksParagraph(QChar c)
{
    return c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

QChar placeholderFor(char16_t raw)
{
    return raw == u'\r' ? kCrPlaceholder : kRawPlaceholder;
}

void setCodeLook(QTextCharFormat* format)
{
    format->setFontFixedPitch(true);
    format->setFontFamilies(QStringList { deltaCodeFamily });
}

// A JSON number or a number written as text, as editors disagree on which to use.
bool readNumber(const QJsonValue& value, double* number)
{
    if (value.isDouble()) {
        *number = value.toDouble();
        return true;
    }
    if (value.isString()) {
        bool ok = false;
        *number = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    return false;
}

bool readLevel(const QJsonValue& value, int max, int* level)
{
    double number = 0;
    if (!readNumber(value, &number) || number < 1 || number > max || number != int(number)) {
        return false;
    }
    *level = int(number);
    return true;
}

struct RunFormat {
    QTextCharFormat format;
    bool hasFont = false;
};

struct LineFormat {
    enum List { NoList, Ordered, Bullet, Checked, Unchecked };
    int header = 0;
    List list = NoList;
    bool codeBlock = false;
    bool quote = false;
    int indent = 0;
};

void readAttributes(const QJsonObject& attributes, RunFormat* run, LineFormat* line)
{
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        const bool on = value.isBool() && value.toBool();
        if (key == u"bold") {
            if (on) {
                run->format.setFontWeight(QFont::Bold);
            }
        } else if (key == u"italic") {
            if (on) {
                run->format.setFontItalic(true);
            }
        } else if (key == u"underline") {
            if (on) {
                run->format.setFontUnderline(true);
            }
        } else if (key == u"strike") {
            if (on) {
                run->format.setFontStrikeOut(true);
            }
        } else if (key == u"code") {
            if (on) {
                run->format.setProperty(DeltaCodeProperty, true);
            }
        } else if (key == u"color" || key == u"background") {
            const QColor color(value.toString());
            if (value.isString() && color.isValid()) {
                if (key == u"color") {
                    run->format.setForeground(color);
                } else {
                    run->format.setBackground(color);
                }
            }
        } else if (key == u"font") {
            if (value.isString() && !value.toString().isEmpty()) {
                run->format.setFontFamilies(QStringList { value.toString() });
                run->hasFont = true;
            }
        } else if (key == u"size") {
            const QString named = value.toString();
            double points = 0;
            if (named == u"small") {
                run->format.setProperty(QTextFormat::FontSizeAdjustment, -1);
            } else if (named == u"large") {
                run->format.setProperty(QTextFormat::FontSizeAdjustment, 1);
            } else if (named == u"huge") {
                run->format.setProperty(QTextFormat::FontSizeAdjustment, 2);
            } else if (readNumber(value, &points) && points > 0 && points <= kMaxPointSize) {
                run->format.setFontPointSize(points);
            }
        } else if (key == u"link") {
            if (value.isString() && !value.toString().isEmpty()) {
                run->format.setAnchor(true);
                run->format.setAnchorHref(value.toString());
            }
        } else if (key == u"header") {
            readLevel(value, 6, &line->header);
        } else if (key == u"list") {
            const QString list = value.toString();
            if (list == u"ordered") {
                line->list = LineFormat::Ordered;
            } else if (list == u"bullet") {
                line->list = LineFormat::Bullet;
            } else if (list == u"checked") {
                line->list = LineFormat::Checked;
            } else if (list == u"unchecked") {
                line->list = LineFormat::Unchecked;
            }
        } else if (key == u"code-block") {
            // Quill 2 writes the code language here instead of true.
            line->codeBlock = on || (value.isString() && !value.toString().isEmpty());
        } else if (key == u"blockquote") {
            line->quote = on;
        } else if (key == u"indent") {
            readLevel(value, kMaxIndent, &line->indent);
        }
    }
    if (run->format.hasProperty(DeltaCodeProperty)) {
        run->format.setFontFixedPitch(true);
        if (!run->hasFont) {
            run->format.setFontFamilies(QStringList { deltaCodeFamily });
        }
    }
}

// Builds the document line by line: a line's block format is only known at its "\n", so its runs wait
// until then.
class DocumentBuilder {
public:
    explicit DocumentBuilder(QTextDocument* doc)
        : cursor(doc)
    {
        // Clearing inside the edit block lets the layout see one whole new document, which it lays out
        // lazily, instead of a large change that it would lay out at once.
        cursor.beginEditBlock();
        doc->clear();
    }

    void addText(QStringView text, const RunFormat& run, const LineFormat& line)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != u'\n') {
                continue;
            }
            if (i > start) {
                addRun(text.sliced(start, i - start), run);
            }
            if (i < text.size()) {
                endLine(line);
            }
            start = i + 1;
        }
    }

    // A body whose last line lacks its "\n" still shows that line.
    void finish()
    {
        if (!runs.empty()) {
            endLine(LineFormat());
        }
        cursor.endEditBlock();
    }

private:
    struct Run {
        QString text;
        QTextCharFormat format;
        bool hasFont;
    };

    void addRun(QStringView text, const RunFormat& run)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!breaksParagraph(text[i])) {
                continue;
            }
            if (i > start) {
                runs.push_back({ text.sliced(start, i - start).toString(), run.format, run.hasFont });
            }
            QTextCharFormat raw = run.format;
            raw.setProperty(DeltaRawCharProperty, int(text[i].unicode()));
            runs.push_back({ QString(placeholderFor(text[i].unicode())), raw, run.hasFont });
            start = i + 1;
        }
        if (start < text.size()) {
            runs.push_back({ text.sliced(start).toString(), run.format, run.hasFont });
        }
    }

    void endLine(const LineFormat& line)
    {
        QTextBlockFormat blockFormat;
        QTextCharFormat blockCharFormat;
        if (line.header > 0) {
            blockFormat.setHeadingLevel(line.header);
        }
        if (line.codeBlock) {
            blockFormat.setProperty(QTextFormat::BlockCodeFence, QStringLiteral("`"));
            setCodeLook(&blockCharFormat);
        }
        if (line.quote) {
            blockFormat.setProperty(QTextFormat::BlockQuoteLevel, 1);
            blockFormat.setLeftMargin(kQuoteMargin);
        }
        if (line.list == LineFormat::Checked) {
            blockFormat.setMarker(QTextBlockFormat::MarkerType::Checked);
        } else if (line.list == LineFormat::Unchecked) {
            blockFormat.setMarker(QTextBlockFormat::MarkerType::Unchecked);
        }
        if (line.list == LineFormat::NoList && line.indent > 0) {
            blockFormat.setIndent(line.indent);
        }

        if (firstLine) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(blockCharFormat);
            firstLine = false;
        } else {
            cursor.insertBlock(blockFormat, blockCharFormat);
        }
        for (Run& run : runs) {
            if (line.codeBlock && !run.hasFont) {
                setCodeLook(&run.format);
            }
            cursor.insertText(run.text, run.format);
        }
        runs.clear();

        if (line.list == LineFormat::NoList) {
            lists.clear();
        } else {
            addToList(line.indent, line.list == LineFormat::Ordered);
        }
    }

    void addToList(int level, bool ordered)
    {
        while (!lists.empty() && lists.back().level > level) {
            lists.pop_back();
        }
        if (!lists.empty() && lists.back().level == level) {
            if (lists.back().ordered == ordered) {
                lists.back().list->add(cursor.block());
                return;
            }
            lists.pop_back();
        }
        QTextListFormat listFormat;
        listFormat.setStyle(ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        listFormat.setIndent(level + 1);
        lists.push_back({ level, ordered, cursor.createList(listFormat) });
    }

    struct OpenList {
        int level;
        bool ordered;
        QTextList* list;
    };

    QTextCursor cursor;
    std::vector<Run> runs;
    std::vector<OpenList> lists; // the lists the next list item may continue, shallowest first
    bool firstLine = true;
};

// Characters the JSON reader would not give back as they stand, escaped: a surrogate without its partner
// cannot pass through UTF-8, and the reader drops a U+FEFF that begins a string. Inside a string the
// escape means the same character; anywhere else the text is not JSON either way (but a U+FEFF that
// begins the whole text is a byte order mark and stays).
QString escapeForReader(const QString& json)
{
    QString out;
    qsizetype plain = 0;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json[i];
        if (c.isHighSurrogate() && i + 1 < json.size() && json[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate() && (c != kByteOrderMark || i == 0)) {
            continue;
        }
        out += QStringView(json).sliced(plain, i - plain);
        out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        plain = i + 1;
    }
    if (plain == 0) {
        return json;
    }
    out += QStringView(json).sliced(plain);
    return out;
}

bool readDelta(const QString& json, DocumentBuilder* builder, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(escapeForReader(json).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !parsed.isArray()) {
        // Not a Delta at all: show the stored text as it stands rather than nothing.
        builder->addText(json, RunFormat(), LineFormat());
        *error = parseError.error != QJsonParseError::NoError
            ? QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset)
            : QStringLiteral("not a JSON array");
        return false;
    }

    const QJsonArray ops = parsed.array();
    QString firstProblem;
    int problems = 0;
    auto problem = [&](qsizetype index, const char* what) {
        if (problems++ == 0) {
            firstProblem = QStringLiteral("element %1: %2").arg(index).arg(QLatin1String(what));
        }
    };
    for (qsizetype i = 0; i < ops.size(); ++i) {
        const QJsonValue op = ops.at(i);
        const QJsonValue insert = op.toObject().value(QLatin1String("insert"));
        if (!op.isObject() || !insert.isString()) {
            problem(i, insert.isObject() ? "embed skipped" : "not a text insert, skipped");
            continue;
        }
        RunFormat run;
        LineFormat line;
        const QJsonValue attributes = op.toObject().value(QLatin1String("attributes"));
        if (attributes.isObject()) {
            readAttributes(attributes.toObject(), &run, &line);
        } else if (!attributes.isUndefined() && !attributes.isNull()) {
            problem(i, "attributes are not an object, text kept without them");
        }
        builder->addText(insert.toString(), run, line);
    }
    if (problems > 0) {
        *error = problems == 1
            ? firstProblem
            : QStringLiteral("%1 (and %2 more problems)").arg(firstProblem).arg(problems - 1);
        return false;
    }
    return true;
}

void appendEscaped(QString* out, QStringView text)
{
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // A surrogate without its partner is not text UTF-8 can hold (it would be stored as "?"), and the
        // JSON reader drops a U+FEFF that begins a string; as escapes both are read back as they were.
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c) && c != kByteOrderMark.unicode()) {
            continue;
        }
        *out += text.sliced(plain, i - plain);
        plain = i + 1;
        switch (c) {
        case u'"':
            *out += QLatin1String("\\\"");
            break;
        case u'\\':
            *out += QLatin1String("\\\\");
            break;
        case u'\n':
            *out += QLatin1String("\\n");
            break;
        case u'\r':
            *out += QLatin1String("\\r");
            break;
        case u'\t':
            *out += QLatin1String("\\t");
            break;
        case u'\b':
            *out += QLatin1String("\\b");
            break;
        case u'\f':
            *out += QLatin1String("\\f");
            break;
        default:
            *out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        }
    }
    *out += text.sliced(plain);
}

// Writes the ops as compact JSON, merging adjacent runs with equal attributes.
class DeltaWriter {
public:
    void add(QStringView text, const QString& attributes)
    {
        if (open && attributes != openAttributes) {
            close();
        }
        if (!open) {
            out += first ? QLatin1String("[{\"insert\":\"") : QLatin1String(",{\"insert\":\"");
            first = false;
            open = true;
            openAttributes = attributes;
        }
        // Escaped as a whole when the run ends, so a surrogate pair split between two fragments of one
        // run is written as the character it is.
        openText += text;
    }

    QString finish()
    {
        if (open) {
            close();
        }
        out += first ? QLatin1String("[]") : QLatin1String("]");
        return std::move(out);
    }

private:
    void close()
    {
        appendEscaped(&out, openText);
        openText.clear();
        out += u'"';
        if (!openAttributes.isEmpty()) {
            out += QLatin1String(",\"attributes\":{");
            out += openAttributes;
            out += u'}';
        }
        out += u'}';
        open = false;
    }

    QString out;
    QString openText;
    QString openAttributes;
    bool open = false;
    bool first = true;
};

void appendKey(QString* out, QLatin1String key)
{
    if (!out->isEmpty()) {
        *out += u',';
    }
    *out += u'"';
    *out += key;
    *out += QLatin1String("\":");
}

void appendString(QString* out, QLatin1String key, const QString& value)
{
    appendKey(out, key);
    *out += u'"';
    appendEscaped(out, value);
    *out += u'"';
}

void appendTrue(QString* out, QLatin1String key)
{
    appendKey(out, key);
    *out += QLatin1String("true");
}

void appendNumber(QString* out, QLatin1String key, int value)
{
    appendKey(out, key);
    *out += QString::number(value);
}

QString colorText(const QBrush& brush)
{
    const QColor color = brush.color();
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// Keys in sorted order, so that equal formats give equal texts.
QString runAttributes(const QTextCharFormat& format, bool inCodeBlock)
{
    QString out;
    const bool code = format.boolProperty(DeltaCodeProperty);
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        appendString(&out, QLatin1String("background"), colorText(format.background()));
    }
    if (format.fontWeight() >= QFont::DemiBold) {
        appendTrue(&out, QLatin1String("bold"));
    }
    if (code) {
        appendTrue(&out, QLatin1String("code"));
    }
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        appendString(&out, QLatin1String("color"), colorText(format.foreground()));
    }
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()
        && !((code || inCodeBlock) && families.first() == deltaCodeFamily)) {
        appendString(&out, QLatin1String("font"), families.first());
    }
    if (format.fontItalic()) {
        appendTrue(&out, QLatin1String("italic"));
    }
    if (format.isAnchor() && !format.anchorHref().isEmpty()) {
        appendString(&out, QLatin1String("link"), format.anchorHref());
    }
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) {
        appendString(&out, QLatin1String("size"), QString::number(format.fontPointSize()));
    } else if (format.hasProperty(QTextFormat::FontSizeAdjustment)) {
        const int adjustment = format.intProperty(QTextFormat::FontSizeAdjustment);
        if (adjustment < 0) {
            appendString(&out, QLatin1String("size"), QStringLiteral("small"));
        } else if (adjustment == 1) {
            appendString(&out, QLatin1String("size"), QStringLiteral("large"));
        } else if (adjustment > 1) {
            appendString(&out, QLatin1String("size"), QStringLiteral("huge"));
        }
    }
    if (format.fontStrikeOut()) {
        appendTrue(&out, QLatin1String("strike"));
    }
    if (format.fontUnderline()) {
        appendTrue(&out, QLatin1String("underline"));
    }
    return out;
}

bool isCodeBlock(const QTextBlockFormat& format)
{
    return format.hasProperty(QTextFormat::BlockCodeFence)
        || format.hasProperty(QTextFormat::BlockCodeLanguage);
}

QString lineAttributes(const QTextBlock& block)
{
    QString out;
    const QTextBlockFormat format = block.blockFormat();
    const QTextList* list = block.textList();
    if (format.intProperty(QTextFormat::BlockQuoteLevel) > 0) {
        appendTrue(&out, QLatin1String("blockquote"));
    }
    if (isCodeBlock(format)) {
        appendTrue(&out, QLatin1String("code-block"));
    }
    if (format.headingLevel() >= 1 && format.headingLevel() <= 6) {
        appendNumber(&out, QLatin1String("header"), format.headingLevel());
    }
    const int indent = format.indent() + (list ? qMax(0, list->format().indent() - 1) : 0);
    if (indent > 0) {
        appendNumber(&out, QLatin1String("indent"), indent);
    }
    if (list) {
        const auto marker = format.marker();
        const auto style = list->format().style();
        const bool numbered = style == QTextListFormat::ListDecimal
            || style == QTextListFormat::ListLowerAlpha || style == QTextListFormat::ListUpperAlpha
            || style == QTextListFormat::ListLowerRoman || style == QTextListFormat::ListUpperRoman;
        const char* kind = marker == QTextBlockFormat::MarkerType::Checked ? "checked"
            : marker == QTextBlockFormat::MarkerType::Unchecked            ? "unchecked"
            : numbered                                                     ? "ordered"
                                                                           : "bullet";
        appendString(&out, QLatin1String("list"), QLatin1String(kind));
    }
    return out;
}

} // namespace

bool deltaToDocument(const QString& json, QTextDocument* doc, QString* error)
{
    // Opening a note is not an edit the user could undo.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);

    bool ok = true;
    QString problem;
    DocumentBuilder builder(doc);
    if (!json.isEmpty()) {
        ok = readDelta(json, &builder, &problem);
    }
    builder.finish();

    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    if (error) {
        *error = problem;
    }
    return ok;
}

QString documentToDelta(const QTextDocument* doc)
{
    DeltaWriter writer;
    // Documents use few distinct char formats; their attribute texts are worked out once each.
    QHash<qint64, QString> runCache;
    QString text;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const bool inCodeBlock = isCodeBlock(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() != QTextFormat::NoObject) {
                continue;
            }
            const qint64 key = (qint64(fragment.charFormatIndex()) << 1) | (inCodeBlock ? 1 : 0);
            auto cached = runCache.find(key);
            if (cached == runCache.end()) {
                cached = runCache.insert(key, runAttributes(format, inCodeBlock));
            }
            text = fragment.text();
            if (format.hasProperty(DeltaRawCharProperty)) {
                const auto raw = char16_t(format.intProperty(DeltaRawCharProperty));
                text.replace(placeholderFor(raw), QChar(raw));
            }
            writer.add(text, cached.value());
        }
        writer.add(u"\n", lineAttributes(block));
    }
    return writer.finish();
}
