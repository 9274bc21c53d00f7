#include "qstartfixture.h"

#include "page/homepage/qstart.h"
#include "page/layout/dialogs.h"
#include "page/layout/textpieces.h"
#include "savedlist.h"
#include "toplayer.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// The quick-launch panel in a window of its own over the real database.
class QstartPanelTest : public QstartTest {
protected:
    void SetUp() override
    {
        QstartTest::SetUp();
        host = new QWidget;
        host->resize(800, 600);
        Router::instance().setHost(host);
        auto* layout = new QVBoxLayout(host);
        layout->addWidget(new QstartWindow(host));
        host->show();
        ASSERT_TRUE(waitUntil([this] { return controller->entries.isEmpty(); }));
    }
    void TearDown() override { delete host; }

    template <typename T = QLineEdit> T* find(const QString& name) const
    {
        flushDeletes();
        T* found = onTopLayer<T>(name);
        return found ? found : host->findChild<T*>(name);
    }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    SavedList entries() const { return { host->findChild<SavedItemsView*>("qstartListArea") }; }
    // Opens the edit dialog of the entry at this position.
    void edit(int at) { entries().clickButton(at, 0); }

    QWidget* host = nullptr;
};

TEST_F(QstartPanelTest, AddTwiceGivesTwoNewEntriesWithTheDefaultIcon)
{
    EXPECT_EQ(find<QAbstractScrollArea>("qstartListArea")->size(), QSize(300, 280));
    auto* add = find<QToolButton>("qstartAdd");
    EXPECT_EQ(add->toolTip(), "点击添加");
    click(add);
    ASSERT_TRUE(waitUntil([&] { return controller->entries.size() == 1; }));
    click(add);
    ASSERT_TRUE(waitUntil([&] { return entries().size() == 2; }));
    for (int at = 0; at < 2; ++at) {
        EXPECT_EQ(entries().title(at), "新建项目");
        EXPECT_FALSE(entries().showsImage(at));
        EXPECT_EQ(entries().buttonTip(at, 0), "编辑");
        EXPECT_EQ(entries().buttonTip(at, 1), "删除");
    }
}

TEST_F(QstartPanelTest, LinesShowNamePathAndImageAndAClickStarts)
{
    const QString image = workDir() + "/icon.png";
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(image));
    addStored("client", FakePrograms::path("mstsc"), "", "/v:127.0.0.1");
    runTask(controller->saveEntry({}, controller->entries[0].value("id"),
        { "client", FakePrograms::path("mstsc"), image, "", "/v:127.0.0.1" }));
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().subtitle(0), FakePrograms::path("mstsc"));
    EXPECT_TRUE(entries().showsImage(0));
    entries().click(0);
    ASSERT_TRUE(waitUntil([&] { return fakes.startedCalls("mstsc").size() == 1; }));
    EXPECT_EQ(fakes.startedCalls("mstsc")[0], QStringList { "/v:127.0.0.1" });
}

// A saved entry reads its image again: an image changed on disk in between is shown as it now is, an
// unchanged one as before.
TEST_F(QstartPanelTest, ReloadedLinesShowTheImageAsItIsOnDisk)
{
    const QString image = workDir() + "/icon.png";
    auto paint = [&](Qt::GlobalColor color, const QDateTime& modified) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(color);
        ASSERT_TRUE(picture.save(image));
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    auto shownColor = [&] {
        const QPixmap shown = entries().view->avatarOf(0);
        const QImage drawn = shown.toImage();
        return drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    };
    const QDateTime first = QDateTime::currentDateTime().addSecs(-60);
    paint(Qt::red, first);
    addStored("client", "p", "", "");
    const QVariant id = controller->entries[0].value("id");
    runTask(controller->saveEntry({}, id, { "client", "p", image, "", "" }));
    EXPECT_EQ(shownColor(), QColor(Qt::red));
    runTask(controller->saveEntry({}, id, { "renamed", "p", image, "", "" }));
    EXPECT_EQ(shownColor(), QColor(Qt::red));

    paint(Qt::blue, first.addSecs(5));
    runTask(controller->saveEntry({}, id, { "client", "p", image, "", "" }));
    EXPECT_EQ(shownColor(), QColor(Qt::blue));
}

TEST_F(QstartPanelTest, EditDialogFieldsFilterAndBothButtons)
{
    runTask(saveData({}, Qstart::table, Row { { "id", QVariant() }, { "name", "web" }, { "path", "p" } }));
    runTask(controller->initDataList());
    const Row stored = storedRows()[0];
    edit(0);
    QStringList labels;
    for (const QLabel* label : Router::instance().top()->findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_EQ(labels,
        (QStringList {
            "编辑启动器", "名     称  :", "路     径  :", "图标路径:", "快速命令:", "启动参数:" }));
    const struct {
        const char* column;
        const char* text;
        const char* hint;
    } fields[] = {
        { "name", "web", "自定义名称" },
        { "path", "p", "c:\\1.exe完整路径或url或cmd、mstsc等" },
        { "icon", "null", "同上,支持jpg、png、bmp、gif等常见格式" },
        { "back1", "null", "快速命令行\"qs \"执行," },
        { "cmmd", "null", "可为空" },
    };
    for (const auto& field : fields) {
        QLineEdit* edit = find(QStringLiteral("qstartEdit_") + field.column);
        ASSERT_NE(edit, nullptr) << field.column;
        EXPECT_EQ(edit->text(), field.text);
        EXPECT_EQ(edit->placeholderText(), field.hint);
        EXPECT_EQ(edit->cursorPosition(), edit->text().size());
        EXPECT_EQ(edit->width(), 350);
    }

    // The quick command keeps letters and digits, fifteen at most.
    QLineEdit* command = find("qstartEdit_back1");
    command->clear();
    QTest::keyClicks(command, "ab-c_1");
    EXPECT_EQ(command->text(), "abc1");
    QTest::keyClicks(command, "234567890AB");
    EXPECT_EQ(command->text(), "abc1234567890AB");
    QTest::keyClicks(command, "Z");
    EXPECT_EQ(command->text(), "abc1234567890AB");

    // A click beside the dialog keeps it; "返回不保存" leaves the row as it was.
    QTest::mouseClick(Router::instance().top(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_NE(find("qstartEdit_back1"), nullptr);
    click(find<QPushButton>("qstartEditDiscard"));
    flushDeletes();
    EXPECT_EQ(find("qstartEdit_back1"), nullptr);
    EXPECT_EQ(storedRows()[0], stored);

    edit(0);
    QTest::keyClicks(find("qstartEdit_back1"), "x");
    find("qstartEdit_cmmd")->clear();
    click(find<QPushButton>("qstartEditSave"));
    ASSERT_TRUE(waitUntil([&] { return textOf(controller->entries[0], "back1") == "nullx"; }));
    const Row saved = storedRows()[0];
    EXPECT_EQ(saved.value("id"), stored.value("id"));
    EXPECT_EQ(saved.value("icon"), "null");
    EXPECT_EQ(saved.value("cmmd"), "");
    ASSERT_TRUE(waitUntil([&] { return find("qstartEdit_back1") == nullptr; }));
}

TEST_F(QstartPanelTest, DeleteAsksFirst)
{
    addStored("a", "p", "");
    addStored("b", "p", "");
    ASSERT_EQ(entries().size(), 2);
    entries().clickButton(0, 1);
    click(find<QPushButton>("confirmOk"));
    ASSERT_TRUE(waitUntil([&] { return entries().size() == 1; }));
    EXPECT_EQ(storedRows().size(), 1);
    EXPECT_EQ(textOf(controller->entries[0], "name"), "b");
    ASSERT_TRUE(waitUntil([&] { return Router::instance().top() == nullptr; }));
}

// The keyboard: the arrows choose a row, Enter starts it, Delete asks before it deletes.
TEST_F(QstartPanelTest, KeysStartAndDeleteTheCurrentRow)
{
    addStored("client", FakePrograms::path("mstsc"), "", "/k");
    addStored("other", "p", "");
    SavedItemsView* view = entries().view;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    ASSERT_EQ(view->currentIndex().row(), 0);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return fakes.startedCalls("mstsc").size() == 1; }));
    EXPECT_EQ(fakes.startedCalls("mstsc")[0], QStringList { "/k" });

    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex().row(), 1);
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_NE(find<QPushButton>("confirmOk"), nullptr);
    click(find<QPushButton>("confirmOk"));
    ASSERT_TRUE(waitUntil([&] { return entries().size() == 1; }));
    EXPECT_EQ(entries().title(0), "client");
}

// The confirmation deletes the entry it was opened for, whatever became of the list meanwhile.
TEST_F(QstartPanelTest, ListChangedWhileTheConfirmationIsOpen)
{
    addStored("a", "p", "");
    addStored("b", "p", "");
    addStored("c", "p", "");
    entries().clickButton(1, 1);
    ASSERT_NE(find<QPushButton>("confirmOk"), nullptr);
    runTask(controller->deleteEntry(controller->entries[0].value("id")));
    runTask(controller->addEntry({}));
    click(find<QPushButton>("confirmOk"));
    ASSERT_TRUE(waitUntil([&] { return Router::instance().top() == nullptr; }));
    QStringList names;
    for (const Row& row : storedRows()) {
        names << textOf(row, "name");
    }
    EXPECT_EQ(names, (QStringList { "c", "新建项目" }));
    EXPECT_EQ(entries().size(), 2);
    EXPECT_EQ(entries().title(0), "c");
}

// Empty and huge texts, a picture that is no image, one that is missing and a large one: every row
// paints, cut to its width; what cannot be read shows the default symbol, the large one is read small.
TEST_F(QstartPanelTest, RowsWithEmptyOrHugeFieldsAndPicturesThatDoNotLoad)
{
    const QString broken = workDir() + "/broken.png";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const QString large = workDir() + "/large.png";
    QImage picture(3000, 2000, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(large));
    const QString huge(100000, QChar(u'长'));
    for (const auto& [name, icon] : { std::pair { QString(), QString() }, { huge, broken },
             { "missing", workDir() + "/none.png" }, { "large", large } }) {
        runTask(saveData({}, Qstart::table,
            Row { { "id", QVariant() }, { "name", name }, { "path", huge }, { "icon", icon } }));
    }
    runTask(controller->initDataList());
    const SavedList list = entries();
    ASSERT_EQ(list.size(), 4);
    const QImage drawn = list.view->grab().toImage();
    EXPECT_FALSE(drawn.isNull());
    EXPECT_FALSE(list.showsImage(0));
    EXPECT_FALSE(list.showsImage(1));
    EXPECT_FALSE(list.showsImage(2));
    ASSERT_TRUE(list.showsImage(3));
    EXPECT_LE(list.view->avatarOf(3).width(), 36 * 3);
    // The whole text is in the tool tip.
    EXPECT_EQ(list.view->toolTipAt(list.rowRect(1).topLeft() + QPoint(60, 8)), huge);
}
