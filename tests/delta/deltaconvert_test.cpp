#include "tools/notes/deltaconvert.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string str(const QString& text)
{
    return text.toStdString();
}

QTextBlock blockAt(const QTextDocument& doc, int n)
{
    return doc.findBlockByNumber(n);
}

// The char format of the first fragment of block n.
QTextCharFormat runAt(const QTextDocument& doc, int n, int fragment = 0)
{
    auto it = blockAt(doc, n).begin();
    for (int i = 0; i < fragment; ++i) {
        ++it;
    }
    return it.fragment().charFormat();
}

struct CanonicalCase {
    const char* name;
    const char* json;
    std::function<void(const QTextDocument&)> check;
};

void PrintTo(const CanonicalCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanonicalBody : public testing::TestWithParam<CanonicalCase> { };

// Bodies as the writer produces them: read into a document they give the expected formats, and written
// back they give the same text.
TEST_P(CanonicalBody, ReadsIntoFormatsAndWritesBackExactly)
{
    const QString json = QString::fromUtf8(GetParam().json);
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(deltaToDocument(json, &doc, &error)) << str(error);
    EXPECT_TRUE(error.isEmpty());
    GetParam().check(doc);
    EXPECT_EQ(str(documentToDelta(&doc)), str(json));
}

const CanonicalCase kCanonical[] = {
    { "NewNote", R"([{"insert":"重要数据,记得备份..\n"}])",
        [](const QTextDocument& doc) {
            EXPECT_EQ(doc.blockCount(), 1);
            EXPECT_EQ(str(doc.toPlainText()), "重要数据,记得备份..");
            EXPECT_FALSE(doc.isUndoAvailable());
            EXPECT_FALSE(doc.isModified());
        } },
    { "EmptyLines", R"([{"insert":"\n\n\n"}])",
        [](const QTextDocument& doc) { EXPECT_EQ(doc.blockCount(), 3); } },
    { "BoldRun",
        R"([{"insert":"plain "},{"insert":"bold","attributes":{"bold":true}},{"insert":" plain\n"}])",
        [](const QTextDocument& doc) {
            EXPECT_EQ(runAt(doc, 0, 0).fontWeight(), QFont::Normal);
            EXPECT_EQ(runAt(doc, 0, 1).fontWeight(), QFont::Bold);
        } },
    { "RunStyles",
        R"([{"insert":"all","attributes":{"bold":true,"italic":true,"strike":true,"underline":true}},)"
        R"({"insert":"code","attributes":{"code":true}},{"insert":"mono","attributes":{"code":true,"font":"Serif"}},)"
        R"({"insert":"\n"}])",
        [](const QTextDocument& doc) {
            const QTextCharFormat all = runAt(doc, 0, 0);
            EXPECT_TRUE(all.fontItalic() && all.fontUnderline() && all.fontStrikeOut());
            const QTextCharFormat code = runAt(doc, 0, 1);
            EXPECT_TRUE(code.boolProperty(DeltaCodeProperty));
            EXPECT_TRUE(code.fontFixedPitch());
            EXPECT_EQ(code.fontFamilies().toStringList(), QStringList { "monospace" });
            EXPECT_EQ(runAt(doc, 0, 2).fontFamilies().toStringList(), QStringList { "Serif" });
        } },
    { "Lists",
        R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},)"
        R"({"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},)"
        R"({"insert":"todo"},{"insert":"\n","attributes":{"list":"unchecked"}},)"
        R"({"insert":"first"},{"insert":"\n","attributes":{"list":"ordered"}},)"
        R"({"insert":"second"},{"insert":"\n","attributes":{"list":"ordered"}}])",
        [](const QTextDocument& doc) {
            ASSERT_NE(blockAt(doc, 0).textList(), nullptr);
            EXPECT_EQ(blockAt(doc, 0).textList()->format().style(), QTextListFormat::ListDisc);
            EXPECT_EQ(blockAt(doc, 0).blockFormat().marker(), QTextBlockFormat::MarkerType::NoMarker);
            EXPECT_EQ(blockAt(doc, 1).blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
            EXPECT_EQ(blockAt(doc, 2).blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
            ASSERT_NE(blockAt(doc, 3).textList(), nullptr);
            EXPECT_EQ(blockAt(doc, 3).textList()->format().style(), QTextListFormat::ListDecimal);
            EXPECT_EQ(blockAt(doc, 4).textList(), blockAt(doc, 3).textList());
            EXPECT_EQ(blockAt(doc, 4).textList()->itemNumber(blockAt(doc, 4)), 1);
        } },
    { "NestedOrderedList",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},)"
        R"({"insert":"a.1"},{"insert":"\n","attributes":{"indent":1,"list":"ordered"}},)"
        R"({"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}},)"
        R"({"insert":"b.1"},{"insert":"\n","attributes":{"indent":1,"list":"ordered"}},)"
        R"({"insert":"not a list\nagain"},{"insert":"\n","attributes":{"list":"ordered"}}])",
        [](const QTextDocument& doc) {
            QTextList* top = blockAt(doc, 0).textList();
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(blockAt(doc, 2).textList(), top);
            EXPECT_EQ(top->format().indent(), 1);
            ASSERT_NE(blockAt(doc, 1).textList(), nullptr);
            EXPECT_EQ(blockAt(doc, 1).textList()->format().indent(), 2);
            EXPECT_EQ(blockAt(doc, 1).blockFormat().indent(), 0);
            // Numbering of the deeper level restarts after each item above it, and after a plain line.
            EXPECT_NE(blockAt(doc, 3).textList(), blockAt(doc, 1).textList());
            EXPECT_EQ(blockAt(doc, 4).textList(), nullptr);
            EXPECT_NE(blockAt(doc, 5).textList(), top);
        } },
    { "Heading",
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"Sub"},)"
        R"({"insert":"\n","attributes":{"header":6}},{"insert":"body\n"}])",
        [](const QTextDocument& doc) {
            EXPECT_EQ(blockAt(doc, 0).blockFormat().headingLevel(), 1);
            EXPECT_EQ(blockAt(doc, 1).blockFormat().headingLevel(), 6);
            EXPECT_EQ(blockAt(doc, 2).blockFormat().headingLevel(), 0);
            EXPECT_EQ(runAt(doc, 0).fontWeight(), QFont::Normal);
        } },
    { "CodeBlock",
        R"([{"insert":"int a;"},{"insert":"\n\n\n","attributes":{"code-block":true}},{"insert":"a++;"},)"
        R"({"insert":"\n","attributes":{"code-block":true}}])",
        [](const QTextDocument& doc) {
            EXPECT_EQ(doc.blockCount(), 4);
            EXPECT_TRUE(blockAt(doc, 2).blockFormat().hasProperty(QTextFormat::BlockCodeFence));
            EXPECT_TRUE(runAt(doc, 3).fontFixedPitch());
        } },
    { "QuoteAndIndent",
        R"([{"insert":"quoted"},{"insert":"\n","attributes":{"blockquote":true}},)"
        R"({"insert":"deep"},{"insert":"\n","attributes":{"indent":2}},)"
        R"({"insert":"both"},{"insert":"\n","attributes":{"blockquote":true,"indent":1}}])",
        [](const QTextDocument& doc) {
            EXPECT_EQ(blockAt(doc, 0).blockFormat().intProperty(QTextFormat::BlockQuoteLevel), 1);
            EXPECT_EQ(blockAt(doc, 1).blockFormat().indent(), 2);
            EXPECT_EQ(blockAt(doc, 2).blockFormat().indent(), 1);
        } },
    { "Link",
        R"([{"insert":"see "},{"insert":"here","attributes":{"link":"https://example.com/a?b=\"c\""}},)"
        R"({"insert":"\n"}])",
        [](const QTextDocument& doc) {
            EXPECT_TRUE(runAt(doc, 0, 1).isAnchor());
            EXPECT_EQ(str(runAt(doc, 0, 1).anchorHref()), "https://example.com/a?b=\"c\"");
        } },
    { "Colours",
        R"([{"insert":"red","attributes":{"color":"#ff0000"}},)"
        R"({"insert":"marked","attributes":{"background":"#80ffff00","color":"#0a0b0c"}},{"insert":"\n"}])",
        [](const QTextDocument& doc) {
            EXPECT_EQ(runAt(doc, 0, 0).foreground().color(), QColor(255, 0, 0));
            EXPECT_EQ(runAt(doc, 0, 1).background().color(), QColor(255, 255, 0, 128));
        } },
    { "FontAndSize",
        R"([{"insert":"serif","attributes":{"font":"Noto Serif","size":"14"}},)"
        R"({"insert":"half","attributes":{"size":"10.5"}},{"insert":"huge","attributes":{"size":"huge"}},)"
        R"({"insert":"small","attributes":{"size":"small"}},{"insert":"\n"}])",
        [](const QTextDocument& doc) {
            EXPECT_EQ(runAt(doc, 0, 0).fontFamilies().toStringList(), QStringList { "Noto Serif" });
            EXPECT_EQ(runAt(doc, 0, 0).fontPointSize(), 14);
            EXPECT_EQ(runAt(doc, 0, 1).fontPointSize(), 10.5);
            EXPECT_EQ(runAt(doc, 0, 2).intProperty(QTextFormat::FontSizeAdjustment), 2);
        } },
    { "CharactersThatAreNotLineBreaks",
        "[{\"insert\":\"a\\rb\\r\\nc\xe2\x80\xa8"
        "d\xe2\x80\xa9"
        "e \\\"q\\\" \\\\ \\t\\u0001 \xf0\x9f\x98\x80\\n\"}]",
        [](const QTextDocument& doc) {
            EXPECT_EQ(doc.blockCount(), 2);
            EXPECT_EQ(blockAt(doc, 0).text().size(), 4); // "a", "\r" mark, "b", "\r" mark
        } },
    { "ByteOrderMarks",
        R"([{"insert":"a"},{"insert":"\ufeffb\ufeff","attributes":{"bold":true}},{"insert":"\n"}])",
        [](const QTextDocument& doc) {
            EXPECT_EQ(blockAt(doc, 0).text(), QStringLiteral("a\uFEFFb\uFEFF"));
        } },
    { "LoneSurrogates",
        R"([{"insert":"a\udfd0b \ud83d"},{"insert":"\udc00","attributes":{"bold":true}},)"
        R"({"insert":"\n"}])",
        [](const QTextDocument& doc) {
            const QString text = blockAt(doc, 0).text();
            ASSERT_EQ(text.size(), 6);
            EXPECT_EQ(text[1].unicode(), 0xdfd0);
            EXPECT_EQ(text[4].unicode(), 0xd83d);
            EXPECT_EQ(text[5].unicode(), 0xdc00);
        } },
};

INSTANTIATE_TEST_SUITE_P(Delta, CanonicalBody, testing::ValuesIn(kCanonical),
    [](const testing::TestParamInfo<CanonicalCase>& info) { return std::string(info.param.name); });

TEST(DeltaRead, EmptyTextIsAnEmptyDocument)
{
    QTextDocument doc;
    doc.setPlainText("old content");
    EXPECT_TRUE(deltaToDocument(QString(), &doc));
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_EQ(doc.blockCount(), 1);
    EXPECT_EQ(str(documentToDelta(&doc)), R"([{"insert":"\n"}])");
}

// Forms other editors write (or an older one did) are read, and written back in the canonical form.
TEST(DeltaRead, OtherFormsAreWrittenCanonically)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { R"([{"insert":"a","attributes":{"color":"#FFFF0000","background":"#f00"}},{"insert":"\n"}])",
            R"([{"insert":"a","attributes":{"background":"#ff0000","color":"#ff0000"}},{"insert":"\n"}])" },
        { R"([{"insert":"a","attributes":{"size":14}},{"insert":"b","attributes":{"size":"0"}},{"insert":"\n"}])",
            R"([{"insert":"a","attributes":{"size":"14"}},{"insert":"b\n"}])" },
        { R"([{"insert":"h"},{"insert":"\n","attributes":{"header":"2"}}])",
            R"([{"insert":"h"},{"insert":"\n","attributes":{"header":2}}])" },
        { R"([{"insert":"x"},{"insert":"\n","attributes":{"code-block":"plain"}}])",
            R"([{"insert":"x"},{"insert":"\n","attributes":{"code-block":true}}])" },
        // Split runs merge; run formats on a line break and line formats on text do not apply.
        { R"([{"insert":"a"},{"insert":"b"},{"insert":"c\n","attributes":{"bold":true,"header":1}}])",
            R"([{"insert":"ab"},{"insert":"c","attributes":{"bold":true}},)"
            R"({"insert":"\n","attributes":{"header":1}}])" },
        // Unknown attributes and values are ignored.
        { R"([{"insert":"a","attributes":{"script":"sub","bold":false,"color":"nonsense"}},)"
          R"({"insert":"\n","attributes":{"align":"center","header":9,"list":"roman","indent":-1}}])",
            R"([{"insert":"a\n"}])" },
        // A body whose last line lacks its line break.
        { R"([{"insert":"last","attributes":{"italic":true}}])",
            R"([{"insert":"last","attributes":{"italic":true}},{"insert":"\n"}])" },
        { R"([])", R"([{"insert":"\n"}])" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        QTextDocument doc;
        QString error;
        EXPECT_TRUE(deltaToDocument(QString::fromUtf8(c.in), &doc, &error)) << str(error);
        EXPECT_EQ(str(documentToDelta(&doc)), c.out);
    }
}

// Text that is not valid Unicode passes through the stored (UTF-8) form unchanged: a lone surrogate
// typed or pasted into the document, or standing raw in a body, is kept; a pair that lies in two
// fragments of one run is the character it makes.
TEST(DeltaWrite, SurrogatesSurviveTheStoredForm)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("x") + QChar(0xdfd0) + QChar(0xd83d));
    QTextCharFormat other;
    other.setProperty(QTextFormat::UserProperty + 100, 1); // another format, the same attributes
    cursor.insertText(QString(QChar(0xde00)), other);
    const QString written = documentToDelta(&doc);
    EXPECT_EQ(str(written), "[{\"insert\":\"x\\udfd0\xf0\x9f\x98\x80\\n\"}]");
    EXPECT_EQ(QString::fromUtf8(written.toUtf8()), written);

    QTextDocument reread;
    ASSERT_TRUE(deltaToDocument(written, &reread));
    EXPECT_EQ(documentToDelta(&reread), written);
    EXPECT_EQ(blockAt(reread, 0).text(), QStringLiteral("x") + QChar(0xdfd0) + QStringLiteral("😀"));

    // The same character standing raw in the body text instead of as an escape.
    QTextDocument raw;
    ASSERT_TRUE(deltaToDocument(
        QStringLiteral("[{\"insert\":\"a") + QChar(0xdfd0) + QStringLiteral("b\\n\"}]"), &raw));
    EXPECT_EQ(str(documentToDelta(&raw)), R"([{"insert":"a\udfd0b\n"}])");
    ASSERT_TRUE(deltaToDocument(QStringLiteral("\uFEFF[{\"insert\":\"\uFEFFb\\n\"}]"), &raw));
    EXPECT_EQ(str(documentToDelta(&raw)), R"([{"insert":"\ufeffb\n"}])");
}

// A body that is not a valid Delta opens what can be read of it and is reported, never a crash.
TEST(DeltaRead, InvalidBodiesKeepWhatCanBeRead)
{
    const struct {
        const char* body;
        const char* text; // the document's plain text afterwards
    } cases[] = {
        { "plain old note\nsecond line", "plain old note\nsecond line" },
        { R"({"insert":"x\n"})", R"({"insert":"x\n"})" },
        { "[", "[" },
        { "\"just a string\"", "\"just a string\"" },
        { R"([{"insert":"good "},42,null,[],{"insert":{"image":"a.png"}},{"retain":3},)"
          R"({"insert":"text\n","attributes":"bold"},{"insert":"end","attributes":{"bold":true}},{"insert":"\n"}])",
            "good text\nend" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        QTextDocument doc;
        QString error;
        EXPECT_FALSE(deltaToDocument(QString::fromUtf8(c.body), &doc, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(str(doc.toPlainText()), c.text);
    }

    QTextDocument doc;
    deltaToDocument(QString::fromUtf8(cases[4].body), &doc);
    EXPECT_EQ(str(documentToDelta(&doc)),
        R"([{"insert":"good text\n"},{"insert":"end","attributes":{"bold":true}},{"insert":"\n"}])");
}

// What the editor does: formats applied through a cursor are saved in the Delta form and reopen as the
// same document.
TEST(DeltaWrite, BoldRunAndBulletedLine)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("note ");
    cursor.insertText("bold", bold);
    cursor.insertBlock();
    cursor.insertText("item", QTextCharFormat());
    cursor.createList(QTextListFormat::ListDisc);

    const QString json = documentToDelta(&doc);
    EXPECT_EQ(str(json),
        R"([{"insert":"note "},{"insert":"bold","attributes":{"bold":true}},{"insert":"\nitem"},)"
        R"({"insert":"\n","attributes":{"list":"bullet"}}])");

    QTextDocument reopened;
    ASSERT_TRUE(deltaToDocument(json, &reopened));
    EXPECT_EQ(runAt(reopened, 0, 1).fontWeight(), QFont::Bold);
    ASSERT_NE(blockAt(reopened, 1).textList(), nullptr);
    EXPECT_EQ(str(documentToDelta(&reopened)), str(json));
}

TEST(DeltaWrite, EveryFormatSurvivesSaveAndReopen)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    auto run = [&](const QString& text, const std::function<void(QTextCharFormat&)>& set) {
        QTextCharFormat format;
        set(format);
        cursor.insertText(text, format);
    };
    auto line = [&](const std::function<void(QTextBlockFormat&)>& set) {
        QTextBlockFormat format;
        set(format);
        cursor.setBlockFormat(format);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    };

    run("bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::DemiBold); });
    run("italic", [](QTextCharFormat& f) { f.setFontItalic(true); });
    run("underline", [](QTextCharFormat& f) { f.setFontUnderline(true); });
    run("strike", [](QTextCharFormat& f) { f.setFontStrikeOut(true); });
    run("code", [](QTextCharFormat& f) { f.setProperty(DeltaCodeProperty, true); });
    run("color", [](QTextCharFormat& f) { f.setForeground(QColor("#123456")); });
    run("background", [](QTextCharFormat& f) { f.setBackground(QColor(1, 2, 3, 4)); });
    run("font", [](QTextCharFormat& f) { f.setFontFamilies(QStringList { "DejaVu Serif" }); });
    run("size", [](QTextCharFormat& f) { f.setFontPointSize(18); });
    run("link", [](QTextCharFormat& f) {
        f.setAnchor(true);
        f.setAnchorHref("https://example.com/");
    });
    cursor.insertText(QString("\t\\\"") + QChar(0x2028) + "end");
    line([](QTextBlockFormat& f) { f.setHeadingLevel(2); });
    cursor.insertText("code line", QTextCharFormat());
    line([](QTextBlockFormat& f) { f.setProperty(QTextFormat::BlockCodeFence, QStringLiteral("`")); });
    cursor.insertText("quote", QTextCharFormat());
    line([](QTextBlockFormat& f) { f.setProperty(QTextFormat::BlockQuoteLevel, 1); });
    cursor.insertText("indented", QTextCharFormat());
    line([](QTextBlockFormat& f) { f.setIndent(3); });

    // Lists the way QTextCursor and QTextEdit make them, with styles other than the ones read back.
    cursor.insertText("square", QTextCharFormat());
    QTextList* bullets = cursor.createList(QTextListFormat::ListSquare);
    cursor.insertBlock();
    cursor.insertText("checked");
    QTextBlockFormat checked = cursor.blockFormat();
    checked.setMarker(QTextBlockFormat::MarkerType::Checked);
    cursor.setBlockFormat(checked);
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("nested alpha");
    QTextListFormat nested;
    nested.setStyle(QTextListFormat::ListLowerAlpha);
    nested.setIndent(2);
    cursor.createList(nested);
    cursor.insertBlock();
    cursor.insertText("back up");
    bullets->add(cursor.block());
    QTextBlockFormat unchecked = cursor.blockFormat();
    unchecked.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    cursor.setBlockFormat(unchecked);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText("numbered");
    cursor.createList(QTextListFormat::ListDecimal);

    const QString saved = documentToDelta(&doc);
    for (const char* expected : { R"("bold":true)", R"("italic":true)", R"("underline":true)",
             R"("strike":true)", R"({"insert":"code","attributes":{"code":true}})", R"("color":"#123456")",
             R"("background":"#04010203")", R"("font":"DejaVu Serif")", R"("size":"18")",
             R"("link":"https://example.com/")", R"("header":2)", R"("code-block":true)",
             R"("blockquote":true)", R"({"insert":"\n","attributes":{"indent":3}})",
             R"({"insert":"\n","attributes":{"list":"bullet"}})",
             R"({"insert":"\n","attributes":{"list":"checked"}})",
             R"({"insert":"\n","attributes":{"indent":1,"list":"ordered"}})",
             R"({"insert":"\n","attributes":{"list":"unchecked"}})",
             R"({"insert":"\n","attributes":{"list":"ordered"}})" }) {
        EXPECT_NE(saved.indexOf(QString::fromUtf8(expected)), -1) << expected << "\nin " << str(saved);
    }

    QTextDocument reopened;
    QString error;
    ASSERT_TRUE(deltaToDocument(saved, &reopened, &error)) << str(error);
    EXPECT_EQ(reopened.blockCount(), doc.blockCount());
    EXPECT_EQ(str(documentToDelta(&reopened)), str(saved));
    // The checked item and the unchecked one after the nested list are in one list again.
    EXPECT_EQ(blockAt(reopened, 5).textList(), blockAt(reopened, 4).textList());
    EXPECT_EQ(blockAt(reopened, 7).textList(), blockAt(reopened, 4).textList());
}

// Images pasted into the editor are not part of a note's body.
TEST(DeltaWrite, ObjectsAreLeftOut)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText("a");
    QTextImageFormat image;
    image.setName("picture.png");
    cursor.insertImage(image);
    cursor.insertText("b");
    EXPECT_EQ(str(documentToDelta(&doc)), R"([{"insert":"ab\n"}])");
}

} // namespace
