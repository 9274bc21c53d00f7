#include "enginefixture.h"
#include "fakes.h"
#include "manualclock.h"
#include "programstate.h"
#include "testutil.h"

#include "page/homepage/searchpage.h"
#include "searchengine/fileicon.h"
#include "searchengine/searchcontroller.h"
#include "searchengine/searchresultmodel.h"
#include "tools/controllers/commandgate.h"
#include "tools/paths.h"
#include "tools/registry.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace enginetest;

TEST(SearchValues, IconsByMimeType)
{
    const std::pair<const char*, const char*> cases[] = {
        { "C:\\docs\\REPORT.PDF", "picture_as_pdf" }, { "/home/u/Makefile", "insert_drive_file" },
        { "/home/u/desk.lnk", "shortcut" }, { "/home/u/film.mkv", "movie" },
        { "/home/u/letter.doc", "description" }, { "/home/u/letter.DOCX", "description" },
        { "/home/u/notes.txt", "text_snippet" }, { "/home/u/deck.pptx", "slideshow" },
        { "/home/u/sheet.xls", "table_chart" }, { "/home/u/a.tar", "folder_zip" },
        { "/home/u/setup.exe", "terminal" }, { "/home/u/photo.JPG", "image" },
        { "/home/u/song.flac", "audiotrack" }, { "/home/u/trailing.", "insert_drive_file" },
        { "/home/u.pdf/noext", "insert_drive_file" }, // the dot of a folder is no extension
    };
    for (const auto& [path, icon] : cases) {
        EXPECT_EQ(fileIconName(QString::fromUtf8(path)), QLatin1String(icon)) << path;
    }
    EXPECT_EQ(mimeTypeForFileName(QStringLiteral("a.doc")), QStringLiteral("application/msword"));
    EXPECT_EQ(
        mimeTypeForFileName(QStringLiteral("pdf")), QStringLiteral("application/pdf")); // looked up whole
    EXPECT_EQ(folderIconName(), QStringLiteral("folder"));
}

TEST(SearchValues, CountsSizesAndSliderStops)
{
    EXPECT_EQ(SearchController::sizeText(1048576), QStringLiteral("1.00"));
    EXPECT_EQ(SearchController::sizeText(0), QStringLiteral("0.00"));
    EXPECT_EQ(SearchController::sizeText(12949094), QStringLiteral("12.35"));
    const int stops[] = { 1, 51, 101, 151, 201, 251, 300, 350, 400, 450, 500 };
    for (int stop = 0; stop <= 10; ++stop) {
        EXPECT_EQ(SearchController::roundedCount(searchSliderValue(stop)), uint32_t(stops[stop])) << stop;
        EXPECT_EQ(searchSliderStop(searchSliderValue(stop)), stop);
    }
    EXPECT_EQ(SearchController::roundedCount(100.5), 101u);
    EXPECT_EQ(SearchController::roundedCount(100.49), 100u);
}

TEST(SearchValues, CommandGate)
{
    QStringList commands, plain;
    setBarCommandRunner([&](const Context&, const QString& text) { commands << text; });
    for (const char* text : { "qs web", "Cmd ipconfig", "START ssh x", "term lab", "serial COM3",
             "ipset dhcp", "notepad", "qsweb", "", "cmd" }) {
        commandGate({}, QString::fromUtf8(text), [&](const QString& t) { plain << t; });
    }
    setBarCommandRunner({});
    EXPECT_EQ(commands,
        (QStringList { "qs web", "Cmd ipconfig", "START ssh x", "term lab", "serial COM3", "ipset dhcp" }));
    EXPECT_EQ(plain, (QStringList { "notepad", "qsweb", "cmd" }));
}

namespace {

// Folders whose names make a path of more than 260 units.
QString deepFolders()
{
    return QString(120, u'd') + u'/' + QString(120, u'e');
}

bool libraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("Everything64.dll");
}

// A working directory holding the engine's library and program, an engine pointed at a small tree.
class SearchPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        const QString root = s_root->path();
        writeFile(root + "/abc1.txt", 1048576);
        writeFile(root + "/ABC2.pdf");
        writeFile(root + "/xabc/inside.md");
        writeFile(root + "/other.txt");
        writeFile(root + "/" + deepFolders() + "/longpathresult.txt");
        for (int i = 0; i < 150; ++i) {
            writeFile(root + QStringLiteral("/many/many_%1.txt").arg(i, 3, 10, QLatin1Char('0')));
        }
        s_work = new QTemporaryDir;
        QFile::copy(
            QStringLiteral(VARNEK_EVERYTHING_LIB), s_work->filePath(QStringLiteral("Everything64.dll")));
        QFile::copy(QStringLiteral(VARNEK_SEARCHD), s_work->filePath(QStringLiteral("varnek-searchd")));
        s_engine = new Engine(root);
        // Through the build's own copy of the library, so that the working directory's is not opened yet.
        SearchController warmUp(QStringLiteral(VARNEK_EVERYTHING_LIB));
        runTask(warmUp.searchrun(QString()));
        ASSERT_TRUE(s_engine->waitReady());
    }
    static void TearDownTestSuite()
    {
        delete s_engine;
        delete s_work;
        delete s_root;
    }
    void SetUp() override
    {
        findPath(s_work->path());
        setErrorReporter([this](QObject*, const QString& message) { errors << message; });
    }
    void TearDown() override { setErrorReporter({}); }

    // Moves the clock; the sleeps it ends resume on the event loop.
    void advance(std::chrono::milliseconds by)
    {
        clock->advance(by);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // A page after its first search.
    std::unique_ptr<SearchPage> openPage(const QString& text)
    {
        auto page = std::make_unique<SearchPage>(text, clock);
        page->resize(1280, 720);
        page->show();
        advance(std::chrono::seconds(2));
        return page;
    }
    static SearchController* controller() { return Registry::find<SearchController>(SearchController::tag); }
    static QStringList names()
    {
        QStringList out;
        for (const QVariantMap& row : controller()->resultRows) {
            out << row.value(QStringLiteral("filename")).toString();
        }
        return out;
    }
    template <typename T> static T* child(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QStringList errors;
    static QTemporaryDir* s_root;
    static QTemporaryDir* s_work;
    static Engine* s_engine;
};
QTemporaryDir* SearchPageTest::s_root = nullptr;
QTemporaryDir* SearchPageTest::s_work = nullptr;
Engine* SearchPageTest::s_engine = nullptr;

} // namespace

TEST_F(SearchPageTest, OpeningTextIsSearchedTwoSecondsAfterSetUp)
{
    SearchPage page(QStringLiteral("abc"), clock);
    page.show();
    auto* field = child<QLineEdit>(&page, "searchField");
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_TRUE(field->hasFocus() || !QApplication::focusWindow());
    // The library is opened by the first search, not before.
    EXPECT_FALSE(libraryMapped());
    advance(std::chrono::milliseconds(1999));
    EXPECT_TRUE(controller()->resultRows.isEmpty());
    advance(std::chrono::milliseconds(1));
    ASSERT_EQ(names(), (QStringList { "abc1.txt", "ABC2.pdf", "xabc" }));
    EXPECT_TRUE(libraryMapped());
    EXPECT_EQ(child<SearchResultList>(&page, "searchResults")->rowCount(), 3);

    const QVariantMap& file = controller()->resultRows[0];
    EXPECT_EQ(file.value("fullpathname").toString(), s_root->path() + "/abc1.txt");
    EXPECT_EQ(file.value("path").toString(), s_root->path());
    EXPECT_EQ(file.value("size").toString(), QStringLiteral("1.00"));
    EXPECT_EQ(file.value("isfile"), true);
    const QString modified
        = QFileInfo(s_root->path() + "/abc1.txt").lastModified().toString("yyyy-MM-dd HH:mm:ss.zzz");
    EXPECT_TRUE(file.value("edittime").toString().startsWith(modified))
        << file.value("edittime").toString().toStdString();
    EXPECT_EQ(controller()->resultRows[1].value("size").toString(), QStringLiteral("0.00"));
    EXPECT_EQ(controller()->resultRows[2].value("isfile"), false);
    EXPECT_TRUE(errors.isEmpty());
}

// A search the user starts before the opening one fires keeps its results.
TEST_F(SearchPageTest, OpeningSearchGivesWayToTheUsers)
{
    SearchPage page(QStringLiteral("abc"), clock);
    page.show();
    auto* field = child<QLineEdit>(&page, "searchField");
    field->setText(QStringLiteral("other"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return names() == QStringList { "other.txt" }; }));
    advance(std::chrono::seconds(2));
    drainEvents();
    EXPECT_EQ(names(), QStringList { "other.txt" });
}

TEST_F(SearchPageTest, TheBoxAndTheSliderSetTheCount)
{
    auto page = openPage(QStringLiteral("many"));
    EXPECT_EQ(names().size(), 100);
    auto* box = child<QCheckBox>(page.get(), "searchLimit");
    auto* slider = child<QSlider>(page.get(), "searchSlider");
    auto* field = child<QLineEdit>(page.get(), "searchField");
    EXPECT_FALSE(slider->isEnabled());
    slider->setValue(slider->value() + 499); // no effect while the box is clear
    EXPECT_EQ(controller()->maxCount, 100);

    box->click();
    EXPECT_TRUE(controller()->limitEnabled);
    EXPECT_TRUE(slider->isEnabled());
    // The third stop.
    slider->setValue(1008);
    EXPECT_DOUBLE_EQ(controller()->maxCount, 100.8);
    EXPECT_EQ(child<QLabel>(page.get(), "searchCount")->text(), QStringLiteral("101"));
    EXPECT_EQ(names().size(), 100); // applies to the next search
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(names().size(), 101);

    box->click();
    EXPECT_EQ(controller()->maxCount, 100);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(names().size(), 100);
}

TEST_F(SearchPageTest, EnterRunsCommandsOrSearches)
{
    QStringList commands;
    setBarCommandRunner([&](const Context&, const QString& text) { commands << text; });
    auto page = openPage(QStringLiteral("abc"));
    auto* field = child<QLineEdit>(page.get(), "searchField");
    field->setText(QStringLiteral("qs web"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(commands, QStringList { "qs web" });
    EXPECT_EQ(names().size(), 3); // no search ran
    field->setText(QStringLiteral("other"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(names(), QStringList { "other.txt" });
    EXPECT_EQ(field->text(), QStringLiteral("other"));
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(names(), QStringList { "other.txt" });
    setBarCommandRunner({});
}

TEST_F(SearchPageTest, ClickOpensTheResultAndLongPressItsFolder)
{
    FakePrograms fakes;
    auto page = openPage(QStringLiteral("inside"));
    auto* list = child<SearchResultList>(page.get(), "searchResults");
    ASSERT_EQ(list->rowCount(), 1);
    const QPoint at = list->rowRect(0).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return fakes.calls("xdg-open").size() == 1; }));
    EXPECT_EQ(fakes.calls("xdg-open")[0], QStringList { s_root->path() + "/xabc/inside.md" });

    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    advance(SearchResultList::longPress);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return fakes.calls("xdg-open").size() == 2; }));
    EXPECT_EQ(fakes.calls("xdg-open")[1], QStringList { s_root->path() + "/xabc" });
    // The release after a long press is no click.
    QTest::qWait(50);
    EXPECT_EQ(fakes.calls("xdg-open").size(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(SearchPageTest, ControllerLivesWithThePage)
{
    {
        auto page = openPage(QStringLiteral("abc"));
        child<QCheckBox>(page.get(), "searchLimit")->click();
        child<QSlider>(page.get(), "searchSlider")->setValue(3004);
        EXPECT_FALSE(controller()->resultRows.isEmpty());
    }
    EXPECT_EQ(Registry::tryFind<SearchController>(SearchController::tag), nullptr);
    SearchPage again(QStringLiteral("abc"), clock);
    EXPECT_FALSE(controller()->limitEnabled);
    EXPECT_EQ(controller()->maxCount, 100);
    EXPECT_TRUE(controller()->resultRows.isEmpty());
}

TEST_F(SearchPageTest, NoLibraryShowsNothingAndNoMessage)
{
    QTemporaryDir empty;
    findPath(empty.path());
    {
        auto page = openPage(QStringLiteral("abc"));
        EXPECT_TRUE(controller()->resultRows.isEmpty());
    }
    // A library that is gone by the next search: the table no longer shows the earlier rows.
    const QString library = empty.filePath(QStringLiteral("Everything64.dll"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEK_EVERYTHING_LIB), library));
    SearchController search(library);
    runTask(search.searchrun(QStringLiteral("abc")));
    ASSERT_EQ(search.resultRows.size(), 3);
    QFile::remove(library);
    QStringList updates;
    QObject::connect(&search, &Controller::updated, [&](const QStringList& ids) { updates << ids; });
    runTask(search.searchrun(QStringLiteral("abc")));
    EXPECT_TRUE(search.resultRows.isEmpty());
    EXPECT_EQ(updates, QStringList { "searchpage" });
    EXPECT_TRUE(errors.isEmpty());
}

// With no engine to answer, the page says why instead of showing an empty list.
TEST_F(SearchPageTest, NoEngineToAnswerIsExplained)
{
    QTemporaryDir lonely;
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(VARNEK_EVERYTHING_LIB), lonely.filePath(QStringLiteral("Everything64.dll"))));
    findPath(lonely.path());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    auto page = openPage(QStringLiteral("abc"));
    qputenv("XDG_RUNTIME_DIR", saved);
    auto* problem = child<QLabel>(page.get(), "searchProblem");
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(),
        QStringLiteral("搜索引擎无法启动：找不到 %1。")
            .arg(lonely.filePath(QStringLiteral("varnek-searchd"))));
    EXPECT_TRUE(errors.isEmpty());

    // Once the engine answers again the explanation goes.
    findPath(s_work->path());
    page.reset();
    page = openPage(QStringLiteral("abc"));
    EXPECT_FALSE(child<QLabel>(page.get(), "searchProblem")->isVisible());
}

// In the smallest window the titles keep their widths and follow the lines when they are scrolled
// sideways, so that each title stays over its column.
TEST_F(SearchPageTest, TitlesScrollWithTheLinesInANarrowWindow)
{
    auto page = openPage(QStringLiteral("abc"));
    page->resize(800, 600);
    QCoreApplication::processEvents();
    auto* header = child<QHeaderView>(page.get(), "searchHeader");
    auto* list = child<SearchResultList>(page.get(), "searchResults");
    ASSERT_TRUE(header && list);
    const QRect created = list->titleRect(SearchResultModel::CreatedColumn);
    const QRect size = list->titleRect(SearchResultModel::SizeColumn);
    EXPECT_EQ(created.width(), 110);
    EXPECT_GT(created.x(), size.x() + size.width());
    const auto onPage = [&](QWidget* w) { return w->mapTo(page.get(), QPoint()).x(); };
    const int before = onPage(header->viewport()) + created.x();
    // The title over the size column starts where that column starts in the lines.
    const int sizeColumn = onPage(list->viewport()) + list->rowRect(0).left() + 24 + 10 + 200 + 10 + 710;
    EXPECT_NEAR(onPage(header->viewport()) + size.x(), sizeColumn, 12);
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const int scrolled = list->horizontalScrollBar()->value();
    ASSERT_GT(scrolled, 300);
    EXPECT_EQ(onPage(header->viewport()) + list->titleRect(SearchResultModel::CreatedColumn).x(),
        before - scrolled);
}

// The keyboard and the context menu reach what a click and a long press do; "复制路径" copies the full
// path.
TEST_F(SearchPageTest, KeysAndContextMenuOpenTheResultOrItsFolder)
{
    FakePrograms fakes;
    auto page = openPage(QStringLiteral("inside"));
    auto* list = child<SearchResultList>(page.get(), "searchResults");
    ASSERT_EQ(list->rowCount(), 1);
    const QString file = s_root->path() + "/xabc/inside.md";
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 0);
    // One at a time: the openers run side by side and may end in either order.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return fakes.calls("xdg-open").size() == 1; }));
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return fakes.calls("xdg-open").size() == 2; }));
    EXPECT_EQ(fakes.calls("xdg-open")[0], QStringList { file });
    EXPECT_EQ(fakes.calls("xdg-open")[1], QStringList { s_root->path() + "/xabc" });

    std::unique_ptr<QMenu> menu(list->menuFor(0, nullptr));
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    ASSERT_EQ(texts, (QStringList { "打开", "打开所在文件夹", "复制路径" }));
    menu->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return fakes.calls("xdg-open").size() == 3; }));
    menu->actions()[0]->trigger();
    ASSERT_TRUE(waitUntil([&] { return fakes.calls("xdg-open").size() == 4; }));
    EXPECT_EQ(fakes.calls("xdg-open")[2], QStringList { s_root->path() + "/xabc" });
    EXPECT_EQ(fakes.calls("xdg-open")[3], QStringList { file });
    menu->actions()[2]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), file);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A click on a title sorts: the name by the engine (asked again in the other order), size and dates
// over the rows at hand; the order holds for the next search.
TEST_F(SearchPageTest, TitlesSortByNameThroughTheEngineAndBySizeOverTheRows)
{
    auto page = openPage(QStringLiteral("abc"));
    auto* list = child<SearchResultList>(page.get(), "searchResults");
    auto* header = list->horizontalHeader();
    const auto clickTitle = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 20, header->height() / 2));
    };
    ASSERT_EQ(names(), (QStringList { "abc1.txt", "ABC2.pdf", "xabc" }));
    clickTitle(SearchResultModel::NameColumn);
    ASSERT_TRUE(waitUntil([&] { return names() == QStringList({ "xabc", "ABC2.pdf", "abc1.txt" }); }));
    clickTitle(SearchResultModel::NameColumn);
    ASSERT_TRUE(waitUntil([&] { return names() == QStringList({ "abc1.txt", "ABC2.pdf", "xabc" }); }));

    // Sizes: the folder and the empty file have 0.00 and keep their order among themselves.
    clickTitle(SearchResultModel::SizeColumn);
    EXPECT_EQ(names(), (QStringList { "ABC2.pdf", "xabc", "abc1.txt" }));
    EXPECT_EQ(list->model()->index(0, SearchResultModel::NameColumn).data().toString(), "ABC2.pdf");
    clickTitle(SearchResultModel::SizeColumn);
    EXPECT_EQ(names(), (QStringList { "abc1.txt", "ABC2.pdf", "xabc" }));
    // The folder column sorts nothing.
    clickTitle(SearchResultModel::PathColumn);
    EXPECT_EQ(names(), (QStringList { "abc1.txt", "ABC2.pdf", "xabc" }));
    QTest::keyClick(child<QLineEdit>(page.get(), "searchField"), Qt::Key_Return);
    EXPECT_EQ(names(), (QStringList { "abc1.txt", "ABC2.pdf", "xabc" }));
    EXPECT_EQ(controller()->sortColumn, SearchController::SortColumn::Size);
}

// A path longer than 260 units is opened whole.
TEST_F(SearchPageTest, AClickOpensAPathLongerThan260UnitsWhole)
{
    FakePrograms fakes;
    auto page = openPage(QStringLiteral("longpathresult"));
    auto* list = child<SearchResultList>(page.get(), "searchResults");
    ASSERT_EQ(list->rowCount(), 1);
    const QString full = controller()->resultRows[0].value("fullpathname").toString();
    EXPECT_EQ(full, s_root->path() + "/" + deepFolders() + "/longpathresult.txt");
    ASSERT_GT(full.size(), 260);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
    ASSERT_TRUE(waitUntil([&] { return fakes.calls("xdg-open").size() == 1; }));
    EXPECT_EQ(fakes.calls("xdg-open")[0], QStringList { full });
}
