#include "notesfixture.h"
#include "page/homepage/noteeditor.h"
#include "page/homepage/todoedit.h"
#include "tools/notes/deltaconvert.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <functional>

namespace {

const char* const kTwoLines = R"([{"insert":"alpha beta\ngamma\n"}])";

class ToolbarTest;

struct ToolbarCase {
    const char* name;
    const char* body; // the note's body before
    int from;
    int to; // the selection; equal to `from` for a plain cursor
    std::function<void(ToolbarTest&)> act;
    const char* expected; // the body after ("%1": the font family chosen); null: only the round trip
};

void PrintTo(const ToolbarCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToolbarTest : public NotesFixture {
public:
    void openPage(const QString& body)
    {
        page = new TodoEditPage(
            { { QStringLiteral("id"), 1 }, { QStringLiteral("title"), QStringLiteral("t") },
                { QStringLiteral("data"), body } },
            host.get());
        page->resize(host->size());
        page->show();
        editor = page->findChild<NoteEditor*>(QStringLiteral("todoEditor"));
        ASSERT_NE(editor, nullptr);
    }

    void select(int from, int to)
    {
        QTextCursor cursor(editor->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

    void click(const char* button)
    {
        auto* b = page->findChild<QToolButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        EXPECT_FALSE(b->toolTip().isEmpty()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    void choose(const char* box, int index)
    {
        auto* combo = page->findChild<QComboBox*>(QLatin1String(box));
        ASSERT_NE(combo, nullptr) << box;
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    void chooseSize(int points)
    {
        auto* combo = page->findChild<QComboBox*>(QStringLiteral("fontSizeBox"));
        choose("fontSizeBox", combo->findText(QString::number(points)));
    }

    // A family offered by the font box that is not the one in use.
    QString otherFamily()
    {
        auto* fonts = page->findChild<QFontComboBox*>(QStringLiteral("fontFamilyBox"));
        for (int i = 0; i < fonts->count(); ++i) {
            if (i != fonts->currentIndex() && fonts->itemText(i) != QStringLiteral("monospace")) {
                return fonts->itemText(i);
            }
        }
        return {};
    }

    void chooseFamily(const QString& family)
    {
        auto* fonts = page->findChild<QFontComboBox*>(QStringLiteral("fontFamilyBox"));
        choose("fontFamilyBox", fonts->findText(family));
    }

    void pickColor(const char* button, const char* menuName, const char* swatch)
    {
        click(button);
        auto* menu = page->findChild<QMenu*>(QLatin1String(menuName));
        ASSERT_TRUE(waitUntil([&]() { return menu->isVisible(); }));
        if (QLatin1String(swatch) == QLatin1String("colorDefault")) {
            for (QAction* action : menu->actions()) {
                if (action->objectName() == QLatin1String(swatch)) {
                    action->trigger();
                }
            }
            menu->close();
            return;
        }
        QTest::mouseClick(menu->findChild<QToolButton*>(QLatin1String(swatch)), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&]() { return !menu->isVisible(); }));
    }

    void link(const QString& address)
    {
        click("linkButton");
        auto* field = find<QLineEdit>(QStringLiteral("linkAddress"));
        ASSERT_NE(field, nullptr);
        field->setText(address);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("linkOk")), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&]() { return Router::instance().depth() == 0; }));
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(editor, key, modifiers); }
    void type(const QString& text) { QTest::keyClicks(editor, text); }

    // A click on the check box in front of the first line.
    void clickMarker()
    {
        QAbstractTextDocumentLayout* layout = editor->document()->documentLayout();
        const QRectF line = layout->blockBoundingRect(editor->document()->begin());
        for (int x = 0; x < 100; ++x) {
            const QPointF at(x, line.center().y());
            if (layout->blockWithMarkerAt(at).isValid()) {
                QTest::mouseClick(editor->viewport(), Qt::LeftButton, {},
                    (at
                        - QPointF(
                            editor->horizontalScrollBar()->value(), editor->verticalScrollBar()->value()))
                        .toPoint());
                return;
            }
        }
        ADD_FAILURE() << "no check box drawn";
    }

    TodoEditPage* page = nullptr;
    NoteEditor* editor = nullptr;
};

class ToolbarCommand : public ToolbarTest, public ::testing::WithParamInterface<ToolbarCase> { };

// Every command ends in a body that reads back into the very document the editor shows, and the
// body has the attributes the command stands for.
TEST_P(ToolbarCommand, ResultSurvivesSaveAndReopen)
{
    const ToolbarCase& c = GetParam();
    openPage(QString::fromUtf8(c.body));
    select(c.from, c.to);
    const QString family = otherFamily();
    c.act(*this);

    const QString body = editor->body();
    if (c.expected) {
        EXPECT_EQ(body.toStdString(),
            QString::fromUtf8(c.expected).replace(QStringLiteral("%1"), family).toStdString());
    }
    QTextDocument reopened;
    QString error;
    ASSERT_TRUE(deltaToDocument(body, &reopened, &error)) << error.toStdString();
    EXPECT_EQ(documentDump(reopened), documentDump(*editor->document()));
    EXPECT_EQ(documentToDelta(&reopened), body);
}

const ToolbarCase kCommands[] = {
    { "Bold", kTwoLines, 0, 5, [](ToolbarTest& t) { t.click("boldButton"); },
        R"([{"insert":"alpha","attributes":{"bold":true}},{"insert":" beta\ngamma\n"}])" },
    { "Italic", kTwoLines, 0, 5, [](ToolbarTest& t) { t.click("italicButton"); },
        R"([{"insert":"alpha","attributes":{"italic":true}},{"insert":" beta\ngamma\n"}])" },
    { "Underline", kTwoLines, 0, 5, [](ToolbarTest& t) { t.click("underlineButton"); },
        R"([{"insert":"alpha","attributes":{"underline":true}},{"insert":" beta\ngamma\n"}])" },
    { "Strike", kTwoLines, 0, 5, [](ToolbarTest& t) { t.click("strikeButton"); },
        R"([{"insert":"alpha","attributes":{"strike":true}},{"insert":" beta\ngamma\n"}])" },
    { "InlineCode", kTwoLines, 0, 5, [](ToolbarTest& t) { t.click("codeButton"); },
        R"([{"insert":"alpha","attributes":{"code":true}},{"insert":" beta\ngamma\n"}])" },
    { "InlineCodeOff", R"([{"insert":"alpha","attributes":{"code":true}},{"insert":" beta\ngamma\n"}])", 0, 5,
        [](ToolbarTest& t) { t.click("codeButton"); }, kTwoLines },
    { "BoldOffOverMixedSelection",
        R"([{"insert":"alpha","attributes":{"bold":true}},{"insert":" beta\ngamma\n"}])", 0, 10,
        [](ToolbarTest& t) { t.click("boldButton"); },
        R"([{"insert":"alpha beta","attributes":{"bold":true}},{"insert":"\ngamma\n"}])" },
    { "BoldForWhatIsTypedNext", kTwoLines, 16, 16,
        [](ToolbarTest& t) {
            t.click("boldButton");
            t.type(QStringLiteral("X"));
        },
        R"([{"insert":"alpha beta\ngamma"},{"insert":"X","attributes":{"bold":true}},{"insert":"\n"}])" },
    { "FontFamily", kTwoLines, 0, 5, [](ToolbarTest& t) { t.chooseFamily(t.otherFamily()); },
        R"([{"insert":"alpha","attributes":{"font":"%1"}},{"insert":" beta\ngamma\n"}])" },
    { "FontSize", kTwoLines, 0, 5, [](ToolbarTest& t) { t.chooseSize(18); },
        R"([{"insert":"alpha","attributes":{"size":"18"}},{"insert":" beta\ngamma\n"}])" },
    { "TextColor", kTwoLines, 0, 5,
        [](ToolbarTest& t) { t.pickColor("textColorButton", "textColorMenu", "color_e60000"); },
        R"([{"insert":"alpha","attributes":{"color":"#e60000"}},{"insert":" beta\ngamma\n"}])" },
    { "BackgroundColor", kTwoLines, 0, 5,
        [](ToolbarTest& t) { t.pickColor("backgroundColorButton", "backgroundColorMenu", "color_ffff00"); },
        R"([{"insert":"alpha","attributes":{"background":"#ffff00"}},{"insert":" beta\ngamma\n"}])" },
    { "TextColorDefault",
        R"([{"insert":"alpha","attributes":{"color":"#e60000"}},{"insert":" beta\ngamma\n"}])", 0, 5,
        [](ToolbarTest& t) { t.pickColor("textColorButton", "textColorMenu", "colorDefault"); }, kTwoLines },
    { "ClearFormattingKeepsLineFormats",
        R"([{"insert":"alpha","attributes":{"bold":true,"color":"#e60000","italic":true,"link":"https://example.com"}},)"
        R"({"insert":" beta"},{"insert":"\n","attributes":{"header":1}},{"insert":"gamma\n"}])",
        0, 10, [](ToolbarTest& t) { t.click("clearFormatButton"); },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"header":1}},{"insert":"gamma\n"}])" },
    { "ClearFormattingInCodeBlock",
        R"([{"insert":"x","attributes":{"bold":true}},{"insert":"\n","attributes":{"code-block":true}}])", 0,
        1, [](ToolbarTest& t) { t.click("clearFormatButton"); },
        R"([{"insert":"x"},{"insert":"\n","attributes":{"code-block":true}}])" },
    { "Heading", kTwoLines, 2, 2, [](ToolbarTest& t) { t.choose("headingBox", 2); },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"header":2}},{"insert":"gamma\n"}])" },
    { "HeadingBackToBodyText",
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"header":2}},{"insert":"gamma\n"}])", 2, 2,
        [](ToolbarTest& t) { t.choose("headingBox", 0); }, kTwoLines },
    { "NumberedList", kTwoLines, 0, 16, [](ToolbarTest& t) { t.click("orderedListButton"); },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"list":"ordered"}},)"
        R"({"insert":"gamma"},{"insert":"\n","attributes":{"list":"ordered"}}])" },
    { "BulletedList", kTwoLines, 0, 16, [](ToolbarTest& t) { t.click("bulletListButton"); },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"list":"bullet"}},)"
        R"({"insert":"gamma"},{"insert":"\n","attributes":{"list":"bullet"}}])" },
    { "CheckList", kTwoLines, 12, 12, [](ToolbarTest& t) { t.click("checkListButton"); },
        R"([{"insert":"alpha beta\ngamma"},{"insert":"\n","attributes":{"list":"unchecked"}}])" },
    { "ListOff",
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"list":"ordered"}},)"
        R"({"insert":"gamma"},{"insert":"\n","attributes":{"list":"ordered"}}])",
        0, 16, [](ToolbarTest& t) { t.click("orderedListButton"); }, kTwoLines },
    { "ListItemJoinsTheListAbove",
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"gamma\n"}])",
        12, 12, [](ToolbarTest& t) { t.click("orderedListButton"); },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"list":"ordered"}},)"
        R"({"insert":"gamma"},{"insert":"\n","attributes":{"list":"ordered"}}])" },
    { "ListReplacesHeading",
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"header":1}},{"insert":"gamma\n"}])", 2, 2,
        [](ToolbarTest& t) { t.click("bulletListButton"); },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"gamma\n"}])" },
    { "CodeBlock", kTwoLines, 12, 12, [](ToolbarTest& t) { t.click("codeBlockButton"); },
        R"([{"insert":"alpha beta\ngamma"},{"insert":"\n","attributes":{"code-block":true}}])" },
    { "CodeBlockOff", R"([{"insert":"alpha beta\ngamma"},{"insert":"\n","attributes":{"code-block":true}}])",
        12, 12, [](ToolbarTest& t) { t.click("codeBlockButton"); }, kTwoLines },
    { "TypingInCodeBlock", R"([{"insert":"x"},{"insert":"\n","attributes":{"code-block":true}}])", 1, 1,
        [](ToolbarTest& t) {
            t.type(QStringLiteral("y"));
            t.key(Qt::Key_Return);
            t.type(QStringLiteral("z"));
        },
        R"([{"insert":"xy"},{"insert":"\n","attributes":{"code-block":true}},)"
        R"({"insert":"z"},{"insert":"\n","attributes":{"code-block":true}}])" },
    { "Quote", kTwoLines, 2, 2, [](ToolbarTest& t) { t.click("quoteButton"); },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"gamma\n"}])" },
    { "QuoteOff",
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"gamma\n"}])",
        2, 2, [](ToolbarTest& t) { t.click("quoteButton"); }, kTwoLines },
    { "Indent", kTwoLines, 2, 2,
        [](ToolbarTest& t) {
            t.click("indentButton");
            t.click("indentButton");
        },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"indent":2}},{"insert":"gamma\n"}])" },
    { "Outdent",
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"indent":2}},{"insert":"gamma\n"}])", 2, 2,
        [](ToolbarTest& t) { t.click("outdentButton"); },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"indent":1}},{"insert":"gamma\n"}])" },
    { "IndentNestsListItem",
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"list":"ordered"}},)"
        R"({"insert":"gamma"},{"insert":"\n","attributes":{"list":"ordered"}}])",
        12, 12, [](ToolbarTest& t) { t.click("indentButton"); },
        R"([{"insert":"alpha beta"},{"insert":"\n","attributes":{"list":"ordered"}},)"
        R"({"insert":"gamma"},{"insert":"\n","attributes":{"indent":1,"list":"ordered"}}])" },
    { "Link", kTwoLines, 6, 10, [](ToolbarTest& t) { t.link(QStringLiteral("https://example.com/a")); },
        R"([{"insert":"alpha "},{"insert":"beta","attributes":{"link":"https://example.com/a"}},{"insert":"\ngamma\n"}])" },
    { "LinkRemoved",
        R"([{"insert":"alpha "},{"insert":"beta","attributes":{"link":"https://example.com/a"}},{"insert":"\ngamma\n"}])",
        8, 8, [](ToolbarTest& t) { t.link(QString()); }, kTwoLines },
    { "Undo", kTwoLines, 0, 5,
        [](ToolbarTest& t) {
            t.click("boldButton");
            t.click("undoButton");
        },
        kTwoLines },
    { "Redo", kTwoLines, 0, 5,
        [](ToolbarTest& t) {
            t.click("boldButton");
            t.click("undoButton");
            t.click("redoButton");
        },
        R"([{"insert":"alpha","attributes":{"bold":true}},{"insert":" beta\ngamma\n"}])" },
    { "UndoTakesBackAWholeListChange", kTwoLines, 0, 16,
        [](ToolbarTest& t) {
            t.click("orderedListButton");
            t.click("undoButton");
        },
        kTwoLines },
    { "CheckBoxClickTicks", R"([{"insert":"task"},{"insert":"\n","attributes":{"list":"unchecked"}}])", 4, 4,
        [](ToolbarTest& t) { t.clickMarker(); },
        R"([{"insert":"task"},{"insert":"\n","attributes":{"list":"checked"}}])" },
    { "NewItemAfterTickedOneIsOpen", R"([{"insert":"task"},{"insert":"\n","attributes":{"list":"checked"}}])",
        4, 4,
        [](ToolbarTest& t) {
            t.key(Qt::Key_Return);
            t.type(QStringLiteral("next"));
        },
        R"([{"insert":"task"},{"insert":"\n","attributes":{"list":"checked"}},)"
        R"({"insert":"next"},{"insert":"\n","attributes":{"list":"unchecked"}}])" },
    { "EnterOnEmptyItemLeavesTheList", R"([{"insert":"a"},{"insert":"\n\n","attributes":{"list":"bullet"}}])",
        2, 2, [](ToolbarTest& t) { t.key(Qt::Key_Return); },
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"\n"}])" },
    { "BackspaceEndsNumberedItem",
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},)"
        R"({"insert":"\n","attributes":{"list":"ordered"}},{"insert":"c"},{"insert":"\n","attributes":{"list":"ordered"}}])",
        2, 2, [](ToolbarTest& t) { t.key(Qt::Key_Backspace); },
        R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b\nc"},)"
        R"({"insert":"\n","attributes":{"list":"ordered"}}])" },
    { "EnterAfterHeadingIsBodyText", R"([{"insert":"T"},{"insert":"\n","attributes":{"header":1}}])", 1, 1,
        [](ToolbarTest& t) {
            t.key(Qt::Key_Return);
            t.type(QStringLiteral("x"));
        },
        R"([{"insert":"T"},{"insert":"\n","attributes":{"header":1}},{"insert":"x\n"}])" },
    { "TypingNextToAKeptCarriageReturn", R"([{"insert":"a\rb\n"}])", 2, 2,
        [](ToolbarTest& t) { t.type(QStringLiteral("x")); }, R"([{"insert":"a\rxb\n"}])" },
    { "CopyAndPasteKeepFormats",
        R"([{"insert":"alpha","attributes":{"bold":true}},{"insert":" beta\ngamma\n"}])", 0, 5,
        [](ToolbarTest& t) {
            t.key(Qt::Key_C, Qt::ControlModifier);
            t.select(16, 16);
            t.key(Qt::Key_V, Qt::ControlModifier);
        },
        R"([{"insert":"alpha","attributes":{"bold":true}},{"insert":" beta\ngamma"},)"
        R"({"insert":"alpha","attributes":{"bold":true}},{"insert":"\n"}])" },
    { "PastedHtmlKeepsOnlyWhatANoteStores", kTwoLines, 16, 16,
        [](ToolbarTest& t) {
            auto* data = new QMimeData;
            data->setHtml(QStringLiteral(
                "<h1 style='margin:30px'>Big</h1><table><tr><td><b>bold</b></td></tr></table>"
                "<ol><li>one</li><li><span style='font-size:30pt;color:#123456'>two</span></li>"
                "</ol><pre>code</pre>"));
            QApplication::clipboard()->setMimeData(data);
            t.key(Qt::Key_V, Qt::ControlModifier);
        },
        nullptr },
};

INSTANTIATE_TEST_SUITE_P(Notes, ToolbarCommand, ::testing::ValuesIn(kCommands),
    [](const ::testing::TestParamInfo<ToolbarCase>& info) { return std::string(info.param.name); });

TEST_F(ToolbarTest, FindMovesBetweenMatchesAndWrapsRound)
{
    openPage(QStringLiteral(R"([{"insert":"one two one\nthree one\n"}])"));
    select(0, 0);
    click("findButton");
    auto* text = page->findChild<QLineEdit*>(QStringLiteral("findText"));
    ASSERT_TRUE(text->isVisible());
    QTest::keyClicks(text, QStringLiteral("one"));
    auto selection = [&]() {
        return std::pair(editor->textCursor().selectionStart(), editor->textCursor().selectedText());
    };
    EXPECT_EQ(selection(), std::pair(0, QStringLiteral("one")));
    EXPECT_EQ(editor->extraSelections().size(), 3) << "every match is marked";

    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("findNext")), Qt::LeftButton);
    EXPECT_EQ(selection().first, 8);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("findNext")), Qt::LeftButton);
    EXPECT_EQ(selection().first, 18);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("findNext")), Qt::LeftButton);
    EXPECT_EQ(selection().first, 0) << "past the last match it starts again at the top";
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("findPrevious")), Qt::LeftButton);
    EXPECT_EQ(selection().first, 18);

    text->clear();
    QTest::keyClicks(text, QStringLiteral("four"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("findStatus"))->text(), QStringLiteral("未找到"));
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("findClose")), Qt::LeftButton);
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(editor->extraSelections().isEmpty());
}

} // namespace

// The editor's text is sized in pixels, which is no size of the list: the size box shows it all the
// same instead of nothing, and a listed size picks its entry.
TEST_F(ToolbarTest, FontSizeBoxShowsTheSizeAtTheCursor)
{
    openPage(QString::fromLatin1(kTwoLines));
    auto* sizes = page->findChild<QComboBox*>(QStringLiteral("fontSizeBox"));
    ASSERT_NE(sizes, nullptr);
    QFont pixels = editor->document()->defaultFont();
    pixels.setPixelSize(14);
    editor->document()->setDefaultFont(pixels);
    select(3, 3);
    select(2, 2);
    const double points = QFontInfo(pixels).pointSizeF();
    const QString shown = sizes->currentIndex() >= 0 ? sizes->currentText() : sizes->placeholderText();
    EXPECT_EQ(shown, QString::number(qRound(points * 10) / 10.0));

    select(0, 5);
    choose("fontSizeBox", sizes->findText(QStringLiteral("18")));
    select(12, 12);
    select(2, 2);
    EXPECT_EQ(sizes->currentText(), QStringLiteral("18"));
}

// The title's icon is drawn at its own size, centred in the 70 high field, and the text starts after it.
TEST_F(ToolbarTest, TitleIconHasItsSizeInTheField)
{
    openPage(QString());
    auto* title = page->findChild<QLineEdit*>(QStringLiteral("todoTitle"));
    auto* icon = page->findChild<QLabel*>(QStringLiteral("todoTitleIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->parentWidget(), title);
    EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(24, 24));
    EXPECT_EQ(icon->geometry().center().y(), title->rect().center().y());
    EXPECT_GE(title->textMargins().left(), icon->width());
}
