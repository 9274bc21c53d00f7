#include "tools/notes/deltaconvert.h"
#include "tools/notes/notedocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

namespace {

// A document of plain lines.
void fill(QTextDocument* doc, const QStringList& lines)
{
    QTextCursor(doc).insertText(lines.join(QChar::ParagraphSeparator));
}

QTextBlock line(const QTextDocument& doc, int n)
{
    return doc.findBlockByNumber(n);
}

// Each given line in a list of its own, as separate edits leave them.
void ownList(const QTextDocument& doc, int n, QTextListFormat::Style style, int indent = 1)
{
    QTextListFormat format;
    format.setStyle(style);
    format.setIndent(indent);
    QTextCursor(line(doc, n)).createList(format);
}

} // namespace

// Items of one kind and level that edits left in lists of their own are joined into one list; a
// plain line or another kind ends it, so numbering starts again.
TEST(NoteDocument, ListsAreJoinedAndEndedAsReadingBackGives)
{
    QTextDocument doc;
    fill(&doc, { "a", "b", "plain", "c", "d" });
    for (int n : { 0, 1, 3 }) {
        ownList(doc, n, QTextListFormat::ListDecimal);
    }
    ownList(doc, 4, QTextListFormat::ListDisc);

    normalizeNoteDocument(&doc);
    ASSERT_NE(line(doc, 0).textList(), nullptr);
    EXPECT_EQ(line(doc, 0).textList(), line(doc, 1).textList());
    EXPECT_EQ(line(doc, 2).textList(), nullptr);
    EXPECT_NE(line(doc, 3).textList(), line(doc, 0).textList())
        << "numbering starts again after a plain line";
    EXPECT_NE(line(doc, 4).textList(), line(doc, 3).textList())
        << "a bullet does not continue a numbered list";

    // What is shown is what reopening shows: reading the written body back gives the same lists.
    const QString body = documentToDelta(&doc);
    QTextDocument reopened;
    ASSERT_TRUE(deltaToDocument(body, &reopened));
    for (int n = 0; n < doc.blockCount(); ++n) {
        const bool sameAsPrevious
            = n > 0 && line(doc, n).textList() && line(doc, n).textList() == line(doc, n - 1).textList();
        const bool reopenedSame = n > 0 && line(reopened, n).textList()
            && line(reopened, n).textList() == line(reopened, n - 1).textList();
        EXPECT_EQ(sameAsPrevious, reopenedSame) << "line " << n;
    }
    EXPECT_EQ(documentToDelta(&reopened).toStdString(), body.toStdString());
}

// A deeper item nests in a list of its own level; the item after it, back at the first level,
// continues the outer list.
TEST(NoteDocument, DeeperLevelNests)
{
    QTextDocument doc;
    fill(&doc, { "outer", "inner", "outer again" });
    ownList(doc, 0, QTextListFormat::ListDisc);
    ownList(doc, 1, QTextListFormat::ListDisc, 2);
    ownList(doc, 2, QTextListFormat::ListDisc);

    normalizeNoteDocument(&doc);
    EXPECT_EQ(notes::lineState(line(doc, 1)).level, 1);
    EXPECT_EQ(line(doc, 1).textList()->format().indent(), 2);
    EXPECT_EQ(line(doc, 0).textList(), line(doc, 2).textList());
    EXPECT_EQ(documentToDelta(&doc).toStdString(),
        R"([{"insert":"outer"},{"insert":"\n","attributes":{"list":"bullet"}},)"
        R"({"insert":"inner"},{"insert":"\n","attributes":{"indent":1,"list":"bullet"}},)"
        R"({"insert":"outer again"},{"insert":"\n","attributes":{"list":"bullet"}}])");
}

// Code runs get the code look; a marker outside a list goes.
TEST(NoteDocument, RunsAndMarkersTakeTheirCanonicalForm)
{
    QTextDocument doc;
    fill(&doc, { "code", "marked" });
    QTextCursor cursor(line(doc, 0));
    cursor.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat code;
    code.setProperty(DeltaCodeProperty, true);
    cursor.mergeCharFormat(code);
    QTextBlockFormat marked;
    marked.setMarker(QTextBlockFormat::MarkerType::Checked);
    QTextCursor(line(doc, 1)).mergeBlockFormat(marked);

    normalizeNoteDocument(&doc);
    const QTextCharFormat run = line(doc, 0).begin().fragment().charFormat();
    EXPECT_TRUE(run.fontFixedPitch());
    EXPECT_EQ(run.fontFamilies().toStringList(), QStringList { deltaCodeFamily });
    EXPECT_FALSE(line(doc, 1).blockFormat().hasProperty(QTextFormat::BlockMarker));
}

// A document already in shape is left untouched: no undo step, not modified.
TEST(NoteDocument, DocumentInShapeIsLeftUntouched)
{
    QTextDocument doc;
    ASSERT_TRUE(
        deltaToDocument(QStringLiteral(R"([{"insert":"a\n","attributes":{"list":"ordered"}},)"
                                       R"({"insert":"b\n","attributes":{"indent":1,"list":"ordered"}},)"
                                       R"({"insert":"x","attributes":{"code":true}},)"
                                       R"({"insert":"\n","attributes":{"code-block":true}}])"),
            &doc));
    ASSERT_FALSE(doc.isUndoAvailable());
    normalizeNoteDocument(&doc);
    EXPECT_FALSE(doc.isUndoAvailable());
    EXPECT_FALSE(doc.isModified());
}

// Code block and quote exclude each other and a list; turning one off leaves a plain line.
TEST(NoteDocument, LineKindsExcludeEachOther)
{
    QTextDocument doc;
    fill(&doc, { "line" });
    ownList(doc, 0, QTextListFormat::ListDisc);
    notes::setQuote(line(doc, 0), true);
    EXPECT_TRUE(notes::isQuoteFormat(line(doc, 0).blockFormat()));
    EXPECT_EQ(line(doc, 0).textList(), nullptr);
    notes::setCodeBlock(line(doc, 0), true);
    EXPECT_TRUE(notes::isCodeBlockFormat(line(doc, 0).blockFormat()));
    EXPECT_FALSE(notes::isQuoteFormat(line(doc, 0).blockFormat()));
    notes::setCodeBlock(line(doc, 0), false);
    normalizeNoteDocument(&doc);
    EXPECT_EQ(documentToDelta(&doc).toStdString(), R"([{"insert":"line\n"}])");
}
