// Structural keys put only the lines they touched in shape: for each edit the stored body and the
// document are exactly what putting the whole document in shape gives. And the editor's own painting
// under the text.
#include "notesfixture.h"
#include "page/homepage/noteeditor.h"
#include "theme/themedata.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <functional>

namespace {

// Lists of each kind and level, broken by plain lines, a heading and a code block.
const char* const kMixed = R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},)"
                           R"({"insert":"plain one\nb1"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":"b2"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":"b2.1"},{"insert":"\n","attributes":{"indent":1,"list":"bullet"}},)"
                           R"({"insert":"b2.2"},{"insert":"\n","attributes":{"indent":1,"list":"ordered"}},)"
                           R"({"insert":"b3"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":"between\no1"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                           R"({"insert":"o2"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                           R"({"insert":"c1"},{"insert":"\n","attributes":{"list":"checked"}},)"
                           R"({"insert":"c2"},{"insert":"\n","attributes":{"list":"unchecked"}},)"
                           R"({"insert":"code"},{"insert":"\n","attributes":{"code-block":true}},)"
                           R"({"insert":"b4"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":"b5"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                           R"({"insert":"end\n"}])";

struct Place {
    const char* text; // the place is in the first line holding it
    int offset; // from that text's start; -1 for its end
};

struct EditCase {
    const char* name;
    Place from;
    Place to; // the selection's other end; null text for none
    std::function<void(NoteEditor*)> keys;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

void press(NoteEditor* editor, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(editor, key, modifiers);
}

std::function<void(NoteEditor*)> keys(std::initializer_list<Qt::Key> list)
{
    std::vector<Qt::Key> all(list);
    return [all](NoteEditor* editor) {
        for (Qt::Key key : all) {
            press(editor, key);
        }
    };
}

const EditCase kEdits[] = {
    { "EnterInsideAnItem", { "b2", 1 }, {}, keys({ Qt::Key_Return }) },
    { "EnterAfterATickedItem", { "c1", -1 }, {}, keys({ Qt::Key_Return }) },
    { "EnterTwiceLeavesTheList", { "b3", -1 }, {}, keys({ Qt::Key_Return, Qt::Key_Return }) },
    { "EnterAfterTheHeading", { "Title", -1 }, {}, keys({ Qt::Key_Return }) },
    { "EnterAtTheTop", { "Title", 0 }, {}, keys({ Qt::Key_Return }) },
    { "BackspaceEndsAnItem", { "b2", 0 }, {}, keys({ Qt::Key_Backspace }) },
    { "BackspaceTwiceJoinsTheLineAbove", { "b4", 0 }, {}, keys({ Qt::Key_Backspace, Qt::Key_Backspace }) },
    { "BackspaceJoinsAPlainLineToTheList", { "between", 0 }, {}, keys({ Qt::Key_Backspace }) },
    { "DeleteJoinsThePlainLineBelow", { "b3", -1 }, {}, keys({ Qt::Key_Delete }) },
    { "DeleteJoinsTheListBelow", { "between", -1 }, {}, keys({ Qt::Key_Delete }) },
    { "DeleteJoinsCodeAndList", { "code", -1 }, {}, keys({ Qt::Key_Delete }) },
    { "TabNestsAnItem", { "b3", 0 }, {}, keys({ Qt::Key_Tab }) },
    { "ShiftTabLiftsAnItem", { "b2.1", 0 }, {},
        [](NoteEditor* e) { press(e, Qt::Key_Backtab, Qt::ShiftModifier); } },
    { "TabOverSelectedLines", { "b1", 0 }, { "b3", 1 }, keys({ Qt::Key_Tab }) },
    { "TypingOverLinesJoinsTwoLists", { "b3", 1 }, { "o1", 1 },
        [](NoteEditor* e) { QTest::keyClicks(e, "x"); } },
    { "BackspaceOverNestedLines", { "b1", 1 }, { "b2.2", 2 }, keys({ Qt::Key_Backspace }) },
    { "CutAcrossLists", { "between", 0 }, { "o2", 0 },
        [](NoteEditor* e) { press(e, Qt::Key_X, Qt::ControlModifier); } },
    { "PasteAListIntoAList", { "o1", 0 }, { "c1", -1 },
        [](NoteEditor* e) {
            press(e, Qt::Key_C, Qt::ControlModifier);
            QTextCursor cursor = e->textCursor();
            cursor.setPosition(e->document()->find(QStringLiteral("b1")).selectionEnd());
            e->setTextCursor(cursor);
            press(e, Qt::Key_V, Qt::ControlModifier);
        } },
};

class EditNormalize : public ::testing::TestWithParam<EditCase> {
protected:
    static int positionOf(NoteEditor* editor, const Place& place)
    {
        const QTextCursor found = editor->document()->find(QLatin1String(place.text));
        EXPECT_FALSE(found.isNull()) << place.text;
        return place.offset < 0 ? found.selectionEnd() : found.selectionStart() + place.offset;
    }

    // The case's edit in an editor that shapes the lines it touched, or the whole document.
    static std::unique_ptr<NoteEditor> edited(const EditCase& c, bool whole)
    {
        auto editor = std::make_unique<NoteEditor>();
        editor->setNormalizeWholeDocument(whole);
        EXPECT_TRUE(editor->setBody(QString::fromUtf8(kMixed)));
        QTextCursor cursor(editor->document());
        cursor.setPosition(positionOf(editor.get(), c.from));
        if (c.to.text) {
            cursor.setPosition(positionOf(editor.get(), c.to), QTextCursor::KeepAnchor);
        }
        editor->setTextCursor(cursor);
        c.keys(editor.get());
        return editor;
    }
};

} // namespace

TEST_P(EditNormalize, LinesTouchedGiveWhatTheWholeDocumentGives)
{
    const auto lines = edited(GetParam(), false);
    const auto whole = edited(GetParam(), true);
    EXPECT_NE(whole->body(), QString::fromUtf8(kMixed)) << "the edit changed nothing";
    EXPECT_EQ(lines->body().toStdString(), whole->body().toStdString());
    EXPECT_EQ(documentDump(*lines->document()), documentDump(*whole->document()));
    // One undo step takes the edit and its tidying back together.
    lines->undo();
    whole->undo();
    EXPECT_EQ(lines->body().toStdString(), whole->body().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Notes, EditNormalize, ::testing::ValuesIn(kEdits),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// The shaded band of a code block is drawn from the first line in sight, wherever the note is scrolled
// to.
TEST(NoteEditorPaint, CodeBlockBandIsDrawnWhenScrolledToTheTop)
{
    QString body = QStringLiteral("[");
    for (int i = 0; i < 300; ++i) {
        body += QStringLiteral(R"({"insert":"line %1\n"},)").arg(i);
    }
    body += QStringLiteral(R"({"insert":"code"},{"insert":"\n","attributes":{"code-block":true}},)");
    for (int i = 0; i < 300; ++i) {
        body += QStringLiteral(R"({"insert":"after %1\n"},)").arg(i);
    }
    body.chop(1);
    body += QStringLiteral("]");
    NoteEditor editor;
    ASSERT_TRUE(editor.setBody(body));
    editor.resize(400, 300);
    editor.show();
    QCoreApplication::processEvents();
    const QTextBlock code = editor.document()->findBlockByNumber(300);
    ASSERT_EQ(code.text(), QStringLiteral("code"));
    const QRectF line = editor.document()->documentLayout()->blockBoundingRect(code);
    editor.verticalScrollBar()->setValue(int(line.top()) + 1);
    const QImage picture = editor.viewport()->grab().toImage();
    const int x = int(editor.document()->documentMargin()) - 2;
    auto banded = [&](int y) {
        const QColor seen = picture.pixelColor(x, y);
        const QColor band = themeColors().surfaceVariant;
        return qAbs(seen.red() - band.red()) <= 2 && qAbs(seen.green() - band.green()) <= 2
            && qAbs(seen.blue() - band.blue()) <= 2;
    };
    EXPECT_TRUE(banded(2));
    // Below the code line, plain lines have no band.
    EXPECT_FALSE(banded(int(line.height()) + 6));
}
