// The note body converter, both ways: any body text is read without a crash, and what the writer makes
// of a document (read from the input, or built from it with the editor's formats) is stable:
// write(read(write(x))) == write(x), in text that UTF-8 holds unchanged.

#include "common/fuzzsupport.h"
#include "tools/notes/deltaconvert.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

void checkStable(const QTextDocument& document)
{
    const QString written = documentToDelta(&document);
    FUZZ_ASSERT(QString::fromUtf8(written.toUtf8()) == written);
    FUZZ_ASSERT(QJsonDocument::fromJson(written.toUtf8()).isArray());
    QTextDocument reread;
    QString error;
    FUZZ_ASSERT(deltaToDocument(written, &reread, &error));
    FUZZ_ASSERT(documentToDelta(&reread) == written);
}

QString text(FuzzedDataProvider& input)
{
    // Bytes in pairs, as UTF-16: lone surrogates, paragraph marks and every other unit can occur.
    const std::string bytes = input.ConsumeRandomLengthString(48);
    QString out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out += QChar(char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    }
    return out;
}

QTextCharFormat charFormat(FuzzedDataProvider& input)
{
    QTextCharFormat format;
    const auto flags = input.ConsumeIntegral<std::uint16_t>();
    if (flags & 1)
        format.setFontWeight(QFont::Bold);
    if (flags & 2)
        format.setFontItalic(true);
    if (flags & 4)
        format.setFontUnderline(true);
    if (flags & 8)
        format.setFontStrikeOut(true);
    if (flags & 16)
        format.setProperty(DeltaCodeProperty, true);
    if (flags & 32)
        format.setForeground(QColor::fromRgba(input.ConsumeIntegral<std::uint32_t>()));
    if (flags & 64)
        format.setBackground(QColor::fromRgba(input.ConsumeIntegral<std::uint32_t>()));
    if (flags & 128)
        format.setFontFamilies(QStringList { text(input) });
    if (flags & 256)
        format.setFontPointSize(input.ConsumeIntegralInRange(1, 200) / 2.0);
    if (flags & 512) {
        format.setAnchor(true);
        format.setAnchorHref(text(input));
    }
    if (flags & 1024)
        format.setProperty(QTextFormat::FontSizeAdjustment, input.ConsumeIntegralInRange(-1, 2));
    return format;
}

QTextBlockFormat blockFormat(FuzzedDataProvider& input)
{
    QTextBlockFormat format;
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    if (flags & 1)
        format.setHeadingLevel(input.ConsumeIntegralInRange(1, 6));
    if (flags & 2)
        format.setIndent(input.ConsumeIntegralInRange(1, 8));
    if (flags & 4)
        format.setMarker(input.ConsumeBool() ? QTextBlockFormat::MarkerType::Checked
                                             : QTextBlockFormat::MarkerType::Unchecked);
    if (flags & 8)
        format.setProperty(QTextFormat::BlockCodeFence, QStringLiteral("`"));
    if (flags & 16)
        format.setProperty(QTextFormat::BlockQuoteLevel, 1);
    return format;
}

// A document as the editor could leave it: runs of text in any format, lines with line formats, lists.
void buildDocument(FuzzedDataProvider& input, QTextDocument* document)
{
    QTextCursor cursor(document);
    for (int step = 0; step < 24 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
        case 1:
            cursor.insertText(text(input), charFormat(input));
            break;
        case 2:
            cursor.insertBlock(blockFormat(input));
            break;
        case 3: {
            QTextListFormat list;
            list.setStyle(input.ConsumeBool() ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            list.setIndent(input.ConsumeIntegralInRange(1, 6));
            cursor.createList(list);
            break;
        }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    QTextDocument document;
    if (input.ConsumeBool()) {
        deltaToDocument(QString::fromStdString(input.ConsumeRemainingBytesAsString()), &document);
    } else {
        buildDocument(input, &document);
    }
    checkStable(document);
    return 0;
}
