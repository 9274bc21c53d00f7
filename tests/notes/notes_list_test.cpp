#include "notesfixture.h"
#include "page/homepage/noteeditor.h"
#include "page/homepage/todoedit.h"
#include "page/homepage/todolist.h"
#include "savedlist.h"
#include "tools/notes/deltaconvert.h"
#include "tools/notes/noterecovery.h"
#include "tools/paths.h"
#include "tools/rowlistmodel.h"
#include "tools/todolist.h"
#include "toplayer.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <sqlite3.h>

namespace {

const QString kNewBody = QStringLiteral(R"([{"insert":"重要数据,记得备份..\n"}])");

class NotesList : public NotesFixture {
protected:
    TodoListWindow* showList()
    {
        auto* list = new TodoListWindow(host.get());
        list->resize(600, 300);
        list->show();
        return list;
    }

    static QStringList titles(TodoListWindow* list)
    {
        QStringList shown;
        const SavedList lines { list->view() };
        for (int row = 0; row < lines.size(); ++row) {
            shown << lines.title(row);
        }
        return shown;
    }

    static bool listShown(TodoListWindow* list, int lines)
    {
        auto* add = list->findChild<QToolButton*>(QStringLiteral("todoAdd"));
        return add && add->isVisible() && titles(list).size() == lines;
    }

    static void clickDelete(TodoListWindow* list, int index)
    {
        SavedList { list->view() }.clickButton(index, 0);
    }

    // Opens line `index` and waits for its edit page: the one on the top layer, or just below it when
    // the page asks a question over itself at once (a recovery copy); never a page closed before that
    // still waits for its deletion.
    TodoEditPage* open(TodoListWindow* list, int index)
    {
        const int before = Router::instance().depth();
        SavedList { list->view() }.click(index);
        TodoEditPage* page = nullptr;
        EXPECT_TRUE(waitUntil([&]() {
            if (Router::instance().depth() <= before) {
                return false;
            }
            for (TodoEditPage* found : host->findChildren<TodoEditPage*>(QStringLiteral("todoEditPage"))) {
                if (found->isVisible()) {
                    page = found;
                }
            }
            return page != nullptr;
        }));
        return page;
    }

    bool pageClosed()
    {
        return waitUntil([&]() { return Router::instance().depth() == 0; });
    }

    // The database refuses every write from now on, as a read-only one does.
    static void failStores()
    {
        setDatabaseOpenHook(
            [](sqlite3* db) { sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr); });
    }

    // A button of the dialog on top, by its text.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : host->findChildren<QPushButton*>()) {
            flushDeletes();
            if (b->text() == text && b->isVisible()) {
                return b;
            }
        }
        return nullptr;
    }

    void TearDown() override
    {
        setDatabaseOpenHook({});
        NotesFixture::TearDown();
    }
};

TEST_F(NotesList, AddingStoresNewNotesAndListsThemLast)
{
    TodoListWindow* list = showList();
    ASSERT_TRUE(waitUntil([&]() { return listShown(list, 0); }))
        << "an empty table shows the header and an empty card";
    auto* add = list->findChild<QToolButton*>(QStringLiteral("todoAdd"));
    EXPECT_EQ(add->toolTip(), QStringLiteral("点击添加"));

    for (int n = 1; n <= 3; ++n) {
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&]() { return listShown(list, n); }));
    }
    EXPECT_EQ(titles(list), QStringList(3, QStringLiteral("新建项目")));
    // The list holds no body: that is read when a note opens.
    const QVariantMap listed = list->view()->model()->index(2, 0).data(RowListModel::RowRole).toMap();
    EXPECT_EQ(listed.keys(), (QStringList { QStringLiteral("id"), QStringLiteral("title") }));
    const QList<Row> rows = notes();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].value(QStringLiteral("id")).toLongLong(), i + 1);
        EXPECT_EQ(rows[i].value(QStringLiteral("title")).toString(), QStringLiteral("新建项目"));
        EXPECT_EQ(rows[i].value(QStringLiteral("data")).toString(), kNewBody);
        EXPECT_TRUE(rows[i].value(QStringLiteral("back1")).isNull());
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(NotesList, DeleteOnlyAfterConfirmation)
{
    store({ { QStringLiteral("title"), QStringLiteral("first") }, { QStringLiteral("data"), kNewBody } });
    store({ { QStringLiteral("title"), QStringLiteral("second") }, { QStringLiteral("data"), kNewBody } });
    TodoListWindow* list = showList();
    ASSERT_TRUE(waitUntil([&]() { return listShown(list, 2); }));

    clickDelete(list, 0);
    ASSERT_EQ(Router::instance().depth(), 1);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("confirmCancel")), Qt::LeftButton);
    EXPECT_TRUE(pageClosed());
    EXPECT_EQ(notes().size(), 2);
    EXPECT_EQ(titles(list), (QStringList { QStringLiteral("first"), QStringLiteral("second") }));

    clickDelete(list, 0);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("confirmOk")), Qt::LeftButton);
    ASSERT_TRUE(pageClosed()) << "the confirm action closes the dialog";
    ASSERT_TRUE(waitUntil([&]() { return listShown(list, 1); }));
    EXPECT_EQ(titles(list), QStringList { QStringLiteral("second") });
    const QList<Row> rows = notes();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("id")).toLongLong(), 2);
}

TEST_F(NotesList, EditedNoteIsSavedWithItsFormattingAndReopensTheSame)
{
    store(Todolist().toMap());
    TodoListWindow* list = showList();
    ASSERT_TRUE(waitUntil([&]() { return listShown(list, 1); }));

    TodoEditPage* page = open(list, 0);
    ASSERT_NE(page, nullptr);
    auto* title = page->findChild<QLineEdit*>(QStringLiteral("todoTitle"));
    auto* editor = page->findChild<NoteEditor*>(QStringLiteral("todoEditor"));
    EXPECT_EQ(title->text(), QStringLiteral("新建项目"));
    EXPECT_EQ(title->cursorPosition(), 4);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("重要数据,记得备份.."));
    EXPECT_TRUE(editor->textCursor().atEnd());

    // At most 30 characters can be typed.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("abcdefghij").repeated(4));
    EXPECT_EQ(title->text(), QStringLiteral("abcdefghij").repeated(3));

    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("boldButton")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("bulletListButton")), Qt::LeftButton);
    const std::string edited = documentDump(*editor->document());

    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("todoSave")), Qt::LeftButton);
    ASSERT_TRUE(pageClosed());
    const QList<Row> rows = notes();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("id")).toLongLong(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("title")).toString(), QStringLiteral("abcdefghij").repeated(3));
    EXPECT_EQ(rows[0].value(QStringLiteral("data")).toString(),
        QStringLiteral(R"([{"insert":"重要","attributes":{"bold":true}},{"insert":"数据,记得备份.."},)"
                       R"({"insert":"\n","attributes":{"list":"bullet"}}])"));
    ASSERT_TRUE(waitUntil([&]() {
        return titles(list) == QStringList { QStringLiteral("abcdefghij").repeated(3) };
    })) << "the list is rebuilt when the page closes";

    page = open(list, 0);
    ASSERT_NE(page, nullptr);
    editor = page->findChild<NoteEditor*>(QStringLiteral("todoEditor"));
    EXPECT_EQ(documentDump(*editor->document()), edited);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("todoBack")), Qt::LeftButton);
    ASSERT_TRUE(pageClosed()) << "the back button saves and returns too";
    EXPECT_EQ(notes()[0].value(QStringLiteral("data")), rows[0].value(QStringLiteral("data")));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(NotesList, BodiesThatAreNotDeltasOpenWithoutLosingTheStoredText)
{
    const QString broken = QStringLiteral(R"([{"insert":"kept"},{"insert":42},)");
    store({ { QStringLiteral("title"), QStringLiteral("broken") }, { QStringLiteral("data"), broken } });
    store({ { QStringLiteral("title"), QStringLiteral("empty") }, { QStringLiteral("data"), QString() } });
    store({ { QStringLiteral("title"), QVariant() }, { QStringLiteral("data"), QVariant() } });
    TodoListWindow* list = showList();
    ASSERT_TRUE(waitUntil([&]() { return listShown(list, 3); }));
    EXPECT_EQ(titles(list).value(2), QStringLiteral("null"));

    // Opened and left without an edit: the stored text stays as it was.
    TodoEditPage* page = open(list, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->bodyUnreadable());
    auto* editor = page->findChild<NoteEditor*>(QStringLiteral("todoEditor"));
    EXPECT_TRUE(editor->toPlainText().contains(QStringLiteral("kept")));
    EXPECT_EQ(notes()[0].value(QStringLiteral("data")).toString(), broken);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("todoSave")), Qt::LeftButton);
    ASSERT_TRUE(pageClosed());
    EXPECT_EQ(notes()[0].value(QStringLiteral("data")).toString(), broken);

    // Edited and saved: the user chose to keep what the editor shows.
    ASSERT_TRUE(waitUntil([&]() { return listShown(list, 3); }));
    page = open(list, 0);
    editor = page->findChild<NoteEditor*>(QStringLiteral("todoEditor"));
    QTest::keyClicks(editor, QStringLiteral("!"));
    const QString shown = editor->toPlainText();
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("todoSave")), Qt::LeftButton);
    ASSERT_TRUE(pageClosed());
    const QString saved = notes()[0].value(QStringLiteral("data")).toString();
    QTextDocument reread;
    EXPECT_TRUE(deltaToDocument(saved, &reread));
    EXPECT_EQ(reread.toPlainText(), shown);

    // An empty body and a missing one open as empty documents.
    for (int index : { 1, 2 }) {
        ASSERT_TRUE(waitUntil([&]() { return listShown(list, 3); }));
        page = open(list, index);
        editor = page->findChild<NoteEditor*>(QStringLiteral("todoEditor"));
        EXPECT_FALSE(page->bodyUnreadable());
        EXPECT_TRUE(editor->document()->isEmpty());
        EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("todoTitle"))->text(),
            index == 1 ? QStringLiteral("empty") : QString());
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("todoSave")), Qt::LeftButton);
        ASSERT_TRUE(pageClosed());
    }
    EXPECT_EQ(notes()[1].value(QStringLiteral("data")), QString());
    EXPECT_TRUE(notes()[2].value(QStringLiteral("data")).isNull());
}

// Opened and saved without an edit, a note keeps its stored text byte for byte, whatever it holds.
TEST_F(NotesList, UntouchedNoteIsStoredAsItWas)
{
    const QStringList bodies {
        QStringLiteral(R"([{"insert":"a\udfd0b\n"}])"),
        QStringLiteral(R"([{"insert":"a\udfd0b"}])"),
        QStringLiteral("[ {\"insert\" : \"spaced\\n\"} ]"),
    };
    for (const QString& body : bodies) {
        store({ { QStringLiteral("title"), QStringLiteral("t") }, { QStringLiteral("data"), body } });
    }
    TodoListWindow* list = showList();
    for (int i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(bodies[i].toStdString());
        ASSERT_TRUE(waitUntil([&]() { return listShown(list, int(bodies.size())); }));
        TodoEditPage* page = open(list, i);
        ASSERT_NE(page, nullptr);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("todoSave")), Qt::LeftButton);
        ASSERT_TRUE(pageClosed());
        EXPECT_EQ(notes()[i].value(QStringLiteral("data")).toString().toUtf8(), bodies[i].toUtf8());
    }
}

// A store that fails keeps the page and asks: stay and try again, or leave with the text kept.
TEST_F(NotesList, FailedSaveAsksAndStayingLetsTheUserRetry)
{
    store(Todolist().toMap());
    TodoListWindow* list = showList();
    ASSERT_TRUE(waitUntil([&]() { return listShown(list, 1); }));
    TodoEditPage* page = open(list, 0);
    ASSERT_NE(page, nullptr);
    page->findChild<QLineEdit*>(QStringLiteral("todoTitle"))->setText(QStringLiteral("改过的标题"));

    failStores();
    QPointer<TodoEditPage> opened(page);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("todoBack")), Qt::LeftButton);
    QPushButton* stay = nullptr;
    ASSERT_TRUE(waitUntil([&]() { return (stay = button(TodoEditPage::stayText)) != nullptr; }));
    const QString question = find<QLabel>(QStringLiteral("confirmText"))->text();
    EXPECT_TRUE(question.startsWith(QStringLiteral("发生错误: 记事保存失败，未做任何更改：数据库文件只读")))
        << question.toStdString();
    QTest::mouseClick(stay, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(Router::instance().depth(), 1);
    ASSERT_NE(opened, nullptr);

    // The fault is gone: the next try stores the note and leaves.
    setDatabaseOpenHook({});
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("todoSave")), Qt::LeftButton);
    ASSERT_TRUE(pageClosed());
    EXPECT_EQ(notes()[0].value(QStringLiteral("title")).toString(), QStringLiteral("改过的标题"));
    EXPECT_FALSE(QFile::exists(noteRecoveryFile(1)));
    EXPECT_TRUE(errors.isEmpty());
}

// Leaving after a failed store keeps the text as a recovery copy, which the next open offers back.
TEST_F(NotesList, LeavingAfterAFailedSaveKeepsTheTextForTheNextOpen)
{
    store(Todolist().toMap());
    TodoListWindow* list = showList();
    ASSERT_TRUE(waitUntil([&]() { return listShown(list, 1); }));
    TodoEditPage* page = open(list, 0);
    ASSERT_NE(page, nullptr);
    page->findChild<QLineEdit*>(QStringLiteral("todoTitle"))->setText(QStringLiteral("草稿"));
    auto* editor = page->findChild<NoteEditor*>(QStringLiteral("todoEditor"));
    editor->moveCursor(QTextCursor::End);
    editor->textCursor().insertText(QStringLiteral("没存上的字"));
    const std::string typed = documentDump(*editor->document());

    failStores();
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("todoSave")), Qt::LeftButton);
    QPushButton* leave = nullptr;
    ASSERT_TRUE(waitUntil([&]() { return (leave = button(TodoEditPage::leaveText)) != nullptr; }));
    QTest::mouseClick(leave, Qt::LeftButton);
    ASSERT_TRUE(pageClosed());
    setDatabaseOpenHook({});
    EXPECT_EQ(notes()[0].value(QStringLiteral("title")).toString(), QStringLiteral("新建项目"))
        << "nothing stored";
    EXPECT_TRUE(QFile::exists(noteRecoveryFile(1)));

    // "恢复" puts the copy back into the editor; it stays until the note is stored.
    page = open(list, 0);
    ASSERT_NE(page, nullptr);
    QPushButton* restore = nullptr;
    ASSERT_TRUE(waitUntil([&]() { return (restore = button(TodoEditPage::restoreText)) != nullptr; }));
    QTest::mouseClick(restore, Qt::LeftButton);
    editor = page->findChild<NoteEditor*>(QStringLiteral("todoEditor"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("todoTitle"))->text(), QStringLiteral("草稿"));
    EXPECT_EQ(documentDump(*editor->document()), typed);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("todoSave")), Qt::LeftButton);
    ASSERT_TRUE(pageClosed());
    EXPECT_EQ(notes()[0].value(QStringLiteral("title")).toString(), QStringLiteral("草稿"));
    EXPECT_TRUE(notes()[0].value(QStringLiteral("data")).toString().contains(QStringLiteral("没存上的字")));
    EXPECT_FALSE(QFile::exists(noteRecoveryFile(1))) << "the copy goes once the note is stored";

    // Turned down, a copy is gone and the note opens as stored.
    ASSERT_TRUE(keepNoteDraft(1, { QStringLiteral("旧草稿"), kNewBody }));
    page = open(list, 0);
    QPushButton* discard = nullptr;
    ASSERT_TRUE(waitUntil([&]() { return (discard = button(TodoEditPage::discardText)) != nullptr; }));
    QTest::mouseClick(discard, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(noteRecoveryFile(1)));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("todoTitle"))->text(), QStringLiteral("草稿"));
    EXPECT_TRUE(errors.isEmpty());
}

// 10,000 notes: the list holds their titles only, and the note opened reads its own body.
TEST_F(NotesList, TenThousandNotesAreListedByTitleAndABodyIsReadWhenItsNoteOpens)
{
    runTask(closeDatabase());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(programPaths().databaseFile.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                  "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                  "INSERT INTO todolist (title, data) SELECT 'note ' || i, '[{\"insert\":\"body ' || i || "
                  "'\\n\"}]' FROM n; COMMIT;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    TodoListWindow* list = showList();
    ASSERT_TRUE(waitUntil([&]() { return listShown(list, 10000); }));
    const QAbstractItemModel* model = list->view()->model();
    EXPECT_EQ(model->index(9999, 0).data().toString(), QStringLiteral("note 10000"));
    EXPECT_FALSE(model->index(9999, 0).data(RowListModel::RowRole).toMap().contains(QStringLiteral("data")));

    list->view()->scrollToBottom();
    TodoEditPage* page = open(list, 9999);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<NoteEditor*>(QStringLiteral("todoEditor"))->toPlainText(),
        QStringLiteral("body 10000"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("todoSave")), Qt::LeftButton);
    ASSERT_TRUE(pageClosed());
    EXPECT_EQ(titles(list).size(), 10000);
}

TEST_F(NotesList, FailedReadShowsTheError)
{
    // Rows that cannot be read: the table is not there.
    runTask(closeDatabase());
    QFile::remove(programPaths().databaseFile);
    QFile(programPaths().databaseFile).open(QIODevice::WriteOnly);
    TodoListWindow* list = showList();
    auto* error = list->findChild<QLabel*>(QStringLiteral("todoError"));
    ASSERT_TRUE(waitUntil([&]() { return error->isVisible(); }));
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("读取数据库出错:"))) << error->text().toStdString();
    EXPECT_GT(error->text().size(), QStringLiteral("读取数据库出错:").size());
}

} // namespace
