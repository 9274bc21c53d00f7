#include "benchmain.h"
#include "tools/notes/deltaconvert.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kNoteBytes = 1024 * 1024;

// One section of a realistic note: a heading, paragraphs with formatted runs, lists of every kind, a
// code block and a quote.
void appendSection(QTextCursor& cursor, int n)
{
    const QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italicColour;
    italicColour.setFontItalic(true);
    italicColour.setForeground(QColor("#c62828"));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com/page/%1").arg(n));
    QTextCharFormat code;
    code.setProperty(DeltaCodeProperty, true);
    QTextCharFormat sized;
    sized.setFontPointSize(14);
    sized.setFontFamilies(QStringList { "Noto Serif" });
    sized.setBackground(QColor("#fff59d"));

    auto newLine = [&](const QTextBlockFormat& format) { cursor.insertBlock(format, plain); };

    QTextBlockFormat heading;
    heading.setHeadingLevel(2);
    newLine(heading);
    cursor.insertText(QStringLiteral("第 %1 节 Section %1").arg(n), plain);

    for (int p = 0; p < 3; ++p) {
        newLine(QTextBlockFormat());
        cursor.insertText(QStringLiteral("重要数据,记得备份.. The switch in rack %1 uses ").arg(p), plain);
        cursor.insertText(QStringLiteral("192.168.%1.1").arg(n % 256), bold);
        cursor.insertText(QStringLiteral(" as its gateway; "), plain);
        cursor.insertText(QStringLiteral("do not change it"), italicColour);
        cursor.insertText(QStringLiteral(" without asking. See "), plain);
        cursor.insertText(QStringLiteral("the wiki"), link);
        cursor.insertText(QStringLiteral(" or run "), plain);
        cursor.insertText(QStringLiteral("ping -t 10.0.0.1"), code);
        cursor.insertText(QStringLiteral(" first. "), plain);
        cursor.insertText(QStringLiteral("备注 note"), sized);
    }

    const QTextListFormat::Style styles[] = { QTextListFormat::ListDisc, QTextListFormat::ListDecimal };
    for (const auto style : styles) {
        newLine(QTextBlockFormat());
        QTextList* list = cursor.createList(style);
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                newLine(QTextBlockFormat());
                list->add(cursor.block());
            }
            cursor.insertText(
                QStringLiteral("列表项 item %1 of section %2").arg(i).arg(n), i == 2 ? bold : plain);
        }
    }
    QTextBlockFormat checked;
    checked.setMarker(QTextBlockFormat::MarkerType::Checked);
    newLine(checked);
    QTextList* checks = cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("已完成 done"), plain);
    QTextBlockFormat unchecked;
    unchecked.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    newLine(unchecked);
    checks->add(cursor.block());
    cursor.insertText(QStringLiteral("待办 todo"), plain);

    QTextBlockFormat codeBlock;
    codeBlock.setProperty(QTextFormat::BlockCodeFence, QStringLiteral("`"));
    for (int i = 0; i < 3; ++i) {
        newLine(codeBlock);
        cursor.insertText(
            QStringLiteral("netsh interface ip set address \"以太网\" static 10.0.%1.%2").arg(n % 256).arg(i),
            plain);
    }
    QTextBlockFormat quote;
    quote.setProperty(QTextFormat::BlockQuoteLevel, 1);
    quote.setIndent(1);
    newLine(quote);
    cursor.insertText(QStringLiteral("引用 A quoted remark about section %1.").arg(n), plain);
}

// A note whose stored body is at least 1 MiB of UTF-8.
struct BigNote {
    QTextDocument doc;
    QString json;
    int sections = 0;

    BigNote()
    {
        QTextCursor cursor(&doc);
        cursor.beginEditBlock();
        cursor.insertText(QStringLiteral("大笔记 A big note"));
        while (true) {
            for (int i = 0; i < 100; ++i) {
                appendSection(cursor, sections++);
            }
            json = documentToDelta(&doc);
            if (json.toUtf8().size() >= kNoteBytes) {
                break;
            }
        }
        cursor.endEditBlock();
    }

    static const BigNote& get()
    {
        static const BigNote note;
        return note;
    }
};

void setCounters(benchmark::State& state, const BigNote& note)
{
    const qsizetype bytes = note.json.toUtf8().size();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["json_bytes"] = double(bytes);
    state.counters["chars"] = double(note.doc.characterCount());
    state.counters["blocks"] = double(note.doc.blockCount());
}

void BM_DocumentToDelta(benchmark::State& state)
{
    const BigNote& note = BigNote::get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(documentToDelta(&note.doc));
    }
    setCounters(state, note);
}
BENCHMARK(BM_DocumentToDelta)->Unit(benchmark::kMillisecond);

void BM_DeltaToDocument(benchmark::State& state)
{
    const BigNote& note = BigNote::get();
    QTextDocument doc;
    for (auto _ : state) {
        if (!deltaToDocument(note.json, &doc)) {
            state.SkipWithError("body not read");
        }
    }
    if (documentToDelta(&doc) != note.json) {
        state.SkipWithError("round trip differs");
    }
    setCounters(state, note);
}
BENCHMARK(BM_DeltaToDocument)->Unit(benchmark::kMillisecond);

// Opening the note into the editor's document while the editor shows it, so the layout is involved.
void BM_DeltaToDocumentInEditor(benchmark::State& state)
{
    const BigNote& note = BigNote::get();
    QTextEdit editor;
    editor.resize(1000, 700);
    editor.show();
    for (auto _ : state) {
        if (!deltaToDocument(note.json, editor.document())) {
            state.SkipWithError("body not read");
        }
    }
    setCounters(state, note);
}
BENCHMARK(BM_DeltaToDocumentInEditor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
