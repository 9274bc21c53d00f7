#pragma once

#include <QColor>
#include <QTextBlock>
#include <QTextFormat>

class QTextDocument;

// Brings the document to the structure that reading its Delta back gives (deltaconvert.h), so that
// what the editor shows is what reopening the note shows: list items of one kind and level share one
// list, a deeper level nests, a line outside a list ends the lists; a list item keeps its level in its
// list and a marker only in a list; runs in code carry the code look. Only what differs is changed, so
// a document already in shape is left untouched (no undo step, not modified).
void normalizeNoteDocument(QTextDocument* doc);
// The same for a document that was in shape before an edit of the text between from and to: only the
// lines the edit touched, and those below them whose lists it changed, are looked at. The result is
// what normalizeNoteDocument would make.
void normalizeNoteLines(QTextDocument* doc, int from, int to);

// The formats of a note's document as the Delta converter reads and writes them, for the editor's
// commands: what they make is what a save and reopen gives back.
namespace notes {

enum class LineKind { None, Ordered, Bullet, Checked, Unchecked };

struct LineState {
    LineKind kind = LineKind::None;
    int level = 0;
};

// What the writer makes of a line: its kind and its one indent level.
LineState lineState(const QTextBlock& block);
// Puts a line into the given kind and level; the lists are joined up by normalizeNoteDocument.
void applyLineState(const QTextBlock& block, LineState state);

bool isCodeBlockFormat(const QTextBlockFormat& format);
bool isQuoteFormat(const QTextBlockFormat& format);
// Heading, list, code block and quote exclude each other: turning one on turns the others off.
// keepList leaves the line in its list.
void clearLineKinds(const QTextBlock& block, bool keepList);
// The line becomes a code-block line or a quote, or (off) a line of none of these kinds.
void setCodeBlock(const QTextBlock& block, bool on);
void setQuote(const QTextBlock& block, bool on);
void setBlockFormatIfChanged(const QTextBlock& block, const QTextBlockFormat& format);

// A run's format as the converter would read it back: the code look where it gives one, no look-only
// leftovers elsewhere, and no properties standing for "off".
void canonicalRun(QTextCharFormat* format, bool inCodeBlock);
// A colour as it comes back from its text form.
QColor canonicalColor(const QColor& color);
void withoutCodeLook(QTextCharFormat* format);

} // namespace notes
