#pragma once

#include <QString>
#include <QTextFormat>

class QTextDocument;

// A note's body is stored as a Delta: a JSON array of {"insert": text, "attributes": {...}} in document
// order, always ending with a line break; attributes that format a whole line sit on the insert that
// holds that line's final "\n". The editor works on a QTextDocument, and these two functions convert
// between the two forms so that everything the editor produces survives a save and reopen exactly.
//
// Run attributes (on text):
//   "bold": true          fontWeight() >= QFont::DemiBold (read as QFont::Bold)
//   "italic": true        fontItalic()
//   "underline": true     fontUnderline()
//   "strike": true        fontStrikeOut()
//   "code": true          DeltaCodeProperty == true; reading also sets fontFixedPitch and, when the run
//                         has no "font", fontFamilies {"monospace"} so it looks like code
//   "color": "#rrggbb"    foreground brush colour; "#aarrggbb" when not opaque. Reads anything QColor
//                         reads ("#rgb", "#rrggbb", "#aarrggbb" as other Delta editors write it, SVG names)
//   "background": ...     background brush colour, same forms as "color"
//   "font": "Family"      first of fontFamilies(); "monospace" on a code run or in a code block is the
//                         code look, not a font, and is not written
//   "size": "14"          fontPointSize(), written as number text; reads a number or number text too.
//                         "small" / "large" / "huge" map to FontSizeAdjustment -1 / 1 / 2 (and back)
//   "link": "address"     isAnchor() with anchorHref()
//
// Line attributes (on the "\n" that ends the line):
//   "header": 1..6        QTextBlockFormat::headingLevel(); the char formats stay as they are, so an
//                         editor that wants headings to look bigger does it at display time (e.g. with a
//                         QSyntaxHighlighter, whose formats never reach the document)
//   "list": "ordered"     block in a QTextList of style ListDecimal (any numbered style is written so)
//   "list": "bullet"      block in a QTextList of style ListDisc (any bullet style is written so)
//   "list": "checked"     QTextBlockFormat::marker() Checked / Unchecked; read into a ListDisc list
//   "list": "unchecked"
//   "code-block": true    block has QTextFormat::BlockCodeFence (Qt's own mark, as setMarkdown uses);
//                         reading also gives the line's text the monospace look described for "code"
//   "blockquote": true    QTextFormat::BlockQuoteLevel >= 1 (reading sets 1 and a left margin)
//   "indent": n (1..)     QTextBlockFormat::indent(); for a list item the nesting level instead:
//                         QTextListFormat::indent() - 1 (plus any block indent, when writing)
//
// Consecutive list items of the same kind and level share one QTextList; a deeper level opens a nested
// list, and a shallower item or a line outside a list ends the deeper lists (so numbering restarts).
//
// Text: "\n" ends a line. Characters that QTextDocument would turn into a paragraph break ("\r",
// U+2029 and Qt's frame marks) are kept as text: each becomes a placeholder character (U+240D for "\r",
// U+FFFD otherwise) whose char format carries DeltaRawCharProperty, and is written back as the
// original character. U+2028 stays a character. A surrogate without its partner (as a "\udfd0" escape can
// give) is kept as that character and written as such an escape, since UTF-8 cannot hold it; so is U+FEFF,
// which JSON readers may drop at the start of a string. Images and other
// objects are not part of the body and are left out when writing.
//
// Writing is canonical: adjacent runs with equal attributes are merged, attribute keys are sorted,
// each element is {"insert":...} or {"insert":...,"attributes":{...}}, compact JSON. Reading a canonical
// body and writing it again gives the same text.

// The font family that gives code its look; on a code run or in a code block it is not a font of its
// own and is not written.
inline const QString deltaCodeFamily = QStringLiteral("monospace");

// Properties this converter keeps in QTextCharFormat, for the editor's toolbar to set and test.
enum DeltaFormatProperty {
    DeltaCodeProperty = QTextFormat::UserProperty + 1, // bool: inline code
    DeltaRawCharProperty, // int: the character a placeholder stands for
};

// Replaces the document's content with the Delta body (without undo history; the document is left
// unmodified). An empty text gives an empty document. Returns false, with a short description in
// *error, when the body is not a valid Delta; the document then holds what could be read: the good
// elements of an array (bad ones and embeds are skipped, the text of an element with bad attributes is
// kept), or the body's text as plain lines when it is not a JSON array at all. Unknown attributes and
// values are ignored and do not make the body invalid.
bool deltaToDocument(const QString& json, QTextDocument* doc, QString* error = nullptr);

// The document as a Delta body, compact JSON text. An empty document gives [{"insert":"\n"}].
QString documentToDelta(const QTextDocument* doc);
