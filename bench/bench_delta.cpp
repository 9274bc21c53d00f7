#include "benchmain.h"
#include "bignote.h"
#include "tools/notes/deltaconvert.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include <benchmark/benchmark.h>

namespace {

using bignote::BigNote;
constexpr qsizetype kNoteBytes = 1024 * 1024;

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
    const BigNote& note = BigNote::get(kNoteBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(documentToDelta(&note.doc));
    }
    setCounters(state, note);
}
BENCHMARK(BM_DocumentToDelta)->Unit(benchmark::kMillisecond);

void BM_DeltaToDocument(benchmark::State& state)
{
    const BigNote& note = BigNote::get(kNoteBytes);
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
    const BigNote& note = BigNote::get(kNoteBytes);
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
