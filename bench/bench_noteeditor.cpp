// The note editor on a 10 MB note: Enter, Backspace and Delete in the middle of it, against a bare
// QTextEdit showing the same document, and against the editor putting the whole document in shape
// after each key (as it did before it looked only at the lines a key touched); opening and saving
// the note.
#include "benchmain.h"
#include "bignote.h"
#include "page/homepage/noteeditor.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bignote::BigNote;
constexpr qsizetype kNoteBytes = 10 * 1024 * 1024;

enum class Editor { bare, note, noteWholeDocument };

// One shown editor of each kind holding the note, made once.
QTextEdit* editorFor(Editor kind)
{
    static std::unique_ptr<QTextEdit> editors[3];
    auto& editor = editors[int(kind)];
    if (!editor) {
        const BigNote& note = BigNote::get(kNoteBytes);
        if (kind == Editor::bare) {
            editor = std::make_unique<QTextEdit>();
            deltaToDocument(note.json, editor->document());
        } else {
            auto* noteEditor = new NoteEditor;
            noteEditor->setNormalizeWholeDocument(kind == Editor::noteWholeDocument);
            noteEditor->setBody(note.json);
            editor.reset(noteEditor);
        }
        editor->resize(1000, 700);
        editor->show();
        QCoreApplication::processEvents();
    }
    return editor.get();
}

// A plain paragraph near the middle of the note.
QTextBlock middleParagraph(QTextDocument* doc)
{
    for (QTextBlock block = doc->findBlockByNumber(doc->blockCount() / 2); block.isValid();
         block = block.next()) {
        if (!block.textList() && block.blockFormat().headingLevel() == 0 && block.length() > 20
            && !block.blockFormat().hasProperty(QTextFormat::BlockCodeFence)
            && !block.blockFormat().hasProperty(QTextFormat::BlockQuoteLevel)) {
            return block;
        }
    }
    return doc->begin();
}

void BM_Key(benchmark::State& state, Editor kind, Qt::Key key)
{
    QTextEdit* editor = editorFor(kind);
    QTextDocument* doc = editor->document();
    for (auto _ : state) {
        state.PauseTiming();
        const QTextBlock block = middleParagraph(doc);
        QTextCursor cursor(doc);
        // Enter splits the line, Backspace joins it to the one above, Delete the one below to it.
        cursor.setPosition(key == Qt::Key_Return ? block.position() + 10
                : key == Qt::Key_Backspace       ? block.position()
                                                 : block.position() + block.length() - 1);
        editor->setTextCursor(cursor);
        QKeyEvent press(
            QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        state.ResumeTiming();
        QCoreApplication::sendEvent(editor, &press);
        // The key's own repaint belongs to it.
        editor->viewport()->repaint();
        state.PauseTiming();
        doc->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["blocks"] = double(doc->blockCount());
}

void registerKeys()
{
    const std::pair<const char*, Editor> editors[] = { { "QTextEdit", Editor::bare },
        { "NoteEditor", Editor::note }, { "NoteEditorWholeDocument", Editor::noteWholeDocument } };
    const std::pair<const char*, Qt::Key> keys[]
        = { { "Enter", Qt::Key_Return }, { "Backspace", Qt::Key_Backspace }, { "Delete", Qt::Key_Delete } };
    for (const auto& [keyName, key] : keys) {
        for (const auto& [editorName, kind] : editors) {
            benchmark::RegisterBenchmark((std::string(keyName) + "/" + editorName).c_str(), BM_Key, kind, key)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Opening: the body read into the shown editor's document, put in shape once.
void BM_Open(benchmark::State& state)
{
    const BigNote& note = BigNote::get(kNoteBytes);
    NoteEditor editor;
    editor.resize(1000, 700);
    editor.show();
    for (auto _ : state) {
        editor.setBody(note.json);
        QCoreApplication::processEvents();
    }
    state.counters["json_bytes"] = double(note.json.toUtf8().size());
}

void BM_Save(benchmark::State& state)
{
    auto* editor = static_cast<NoteEditor*>(editorFor(Editor::note));
    for (auto _ : state) {
        benchmark::DoNotOptimize(editor->body());
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerKeys();
    benchmark::RegisterBenchmark("Open", BM_Open)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("Save", BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);
    return runBenchmarks<QApplication>(argc, argv);
}
