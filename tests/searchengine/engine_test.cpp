#include "enginefixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>

using namespace enginetest;

namespace {

constexpr int64_t reportMtimeMicros = 1709647629123456LL; // 2024-03-05 14:07:09.123456 UTC

QStringList names(const Results& results)
{
    QStringList out;
    for (const ResultItem& item : results.items) {
        out << item.filename.value_or(QStringLiteral("?"));
    }
    return out;
}

Query queryFor(const QString& search, uint32_t max = 100)
{
    Query query;
    query.search = search;
    query.max = max;
    query.sort = EverythingSort::nameAscending;
    query.requestFlags = searchPageRequestFlags();
    return query;
}

class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        const QString root = s_root->path();
        writeFile(root + "/Report.PDF", 1048576);
        writeFile(root + "/notes.txt");
        writeFile(root + "/Makefile", 10);
        writeFile(root + "/alpha beta.txt");
        writeFile(root + "/a+b(1).txt");
        writeFile(root + "/docs/report-2023.docx");
        writeFile(root + "/docs/sub/deep.txt");
        writeFile(root + "/Projects/readme.md");
        writeFile(root + "/Projects/REPORT.md");
        writeFile(root + QStringLiteral("/年度报告.txt"));
        writeFile(root + QStringLiteral("/Äpfel.txt"));
        timespec times[2] = { { 1709647629, 123456000 }, { 1709647629, 123456000 } };
        utimensat(AT_FDCWD, QFile::encodeName(root + "/Report.PDF").constData(), times, 0);
        s_engine = new Engine(root);
        s_client = Everything::fromLibraryPath(QStringLiteral(VARNEK_EVERYTHING_LIB)).release();
        // The first query starts the engine.
        s_client->runQuery(queryFor(QString()));
        ASSERT_TRUE(s_engine->waitReady());
    }
    static void TearDownTestSuite()
    {
        delete s_client;
        delete s_engine;
        delete s_root;
    }
    static QString root() { return s_root->path(); }
    static Results search(const Query& query) { return s_client->runQuery(query); }
    static Results search(const QString& text) { return search(queryFor(text)); }

    static QTemporaryDir* s_root;
    static Engine* s_engine;
    static Everything* s_client;
};
QTemporaryDir* EngineTest::s_root = nullptr;
Engine* EngineTest::s_engine = nullptr;
Everything* EngineTest::s_client = nullptr;

} // namespace

TEST_F(EngineTest, ResultsCarryNamesPathsSizesDatesAndKinds)
{
    Results results = search(QStringLiteral("report"));
    ASSERT_EQ(names(results), (QStringList { "report-2023.docx", "REPORT.md", "Report.PDF" }));
    EXPECT_EQ(results.requestFlags, RequestFlags::fromFlags(0x207F));
    const ResultItem& pdf = results.items[2];
    EXPECT_EQ(pdf.path, root());
    EXPECT_EQ(pdf.fullPathName, root() + "/Report.PDF");
    EXPECT_EQ(pdf.extension, QStringLiteral("PDF"));
    EXPECT_EQ(pdf.size, 1048576);
    EXPECT_EQ(pdf.dateModified->microsecondsSinceEpoch(), reportMtimeMicros);
    EXPECT_EQ(pdf.highlightedFileName, QStringLiteral("*Report*.PDF"));
    const int64_t now = QDateTime::currentMSecsSinceEpoch() * 1000;
    EXPECT_LE(pdf.dateCreated->microsecondsSinceEpoch(), now);
    EXPECT_GT(pdf.dateCreated->microsecondsSinceEpoch(), reportMtimeMicros - 1);
    EXPECT_TRUE(s_client->isFileResult(2));
    EXPECT_EQ(results.items[0].path, root() + "/docs");

    Results folders = search(QStringLiteral("docs"));
    ASSERT_EQ(names(folders), QStringList { "docs" });
    EXPECT_FALSE(s_client->isFileResult(0));
    EXPECT_TRUE(s_client->isFolderResult(0));
    EXPECT_EQ(folders.items[0].size, 0);
    EXPECT_EQ(folders.items[0].extension, QString());
    EXPECT_EQ(s_client->numFolderResults(), 1u);
}

TEST_F(EngineTest, SearchSyntax)
{
    struct Case {
        const char* search;
        bool matchCase, wholeWord, matchPath, regex;
        QStringList expected;
    };
    const Case cases[] = {
        { "report md", false, false, false, false, { "REPORT.md" } },
        { "notes|makefile", false, false, false, false, { "Makefile", "notes.txt" } },
        { "notes | makefile", false, false, false, false, { "Makefile", "notes.txt" } },
        { "report !md", false, false, false, false, { "report-2023.docx", "Report.PDF" } },
        { "Report", true, false, false, false, { "Report.PDF" } },
        { "beta", false, true, false, false, { "alpha beta.txt" } },
        { "bet", false, true, false, false, {} },
        { "\"alpha beta\"", false, false, false, false, { "alpha beta.txt" } },
        { "docs sub", false, false, true, false, { "deep.txt", "sub" } },
        { "docs sub", false, false, false, false, {} },
        { "a+b(1)", false, false, false, false, { "a+b(1).txt" } },
        { ".*", false, false, false, false, {} },
        { "^re.*\\.md$", false, false, false, true, { "readme.md", "REPORT.md" } },
        { "^RE", true, false, false, true, { "REPORT.md" } },
        { "报告", false, false, false, false, { "年度报告.txt" } },
        { "äPFEL", false, false, false, false, { "Äpfel.txt" } },
        { "äpfel", true, false, false, false, {} },
    };
    for (const Case& c : cases) {
        Query query = queryFor(QString::fromUtf8(c.search));
        query.matchCase = c.matchCase;
        query.matchWholeWord = c.wholeWord;
        query.matchPath = c.matchPath;
        query.regex = c.regex;
        EXPECT_EQ(names(search(query)), c.expected) << c.search;
    }

    // A regular expression that does not compile finds nothing, with the engine's error.
    Query bad = queryFor(QStringLiteral("(unclosed"));
    bad.regex = true;
    EXPECT_TRUE(search(bad).items.isEmpty());
    EXPECT_EQ(s_client->lastError(), 9u);
    // So does one that would compile to gigabytes, or take minutes for repeats of repeats; the engine
    // goes on answering.
    for (const char* huge :
        { "(a{200}){200}", "a+++++++++++++++++++++++++++++++++++", "d*+++++++++++++", "(((d+)*)+)*" }) {
        bad.search = QString::fromLatin1(huge);
        EXPECT_TRUE(search(bad).items.isEmpty()) << huge;
        EXPECT_EQ(s_client->lastError(), 9u) << huge;
    }
    EXPECT_EQ(names(search(QStringLiteral("deep"))), QStringList { "deep.txt" });
    // Repeats nested a little stay allowed.
    Query nested = queryFor(QStringLiteral("^(de+)+p\\."));
    nested.regex = true;
    EXPECT_EQ(names(search(nested)), QStringList { "deep.txt" });
}

TEST_F(EngineTest, MaxOffsetAndOrder)
{
    const QStringList all = names(search(queryFor(QString(), 1000)));
    // Every entry, the root folder included, in name order ignoring case.
    ASSERT_EQ(all.size(), 15);
    QStringList sorted = all;
    std::sort(sorted.begin(), sorted.end(),
        [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(all, sorted);

    Query page = queryFor(QString(), 3);
    page.offset = 2;
    EXPECT_EQ(names(search(page)), all.mid(2, 3));
    EXPECT_EQ(s_client->numResults(), 3u);
    // The totals count every match, not only those in the list.
    EXPECT_EQ(s_client->totResults(), 15u);
    EXPECT_EQ(s_client->totFolderResults(), 4u); // the root, docs, sub and Projects

    page.sort = EverythingSort::nameDescending;
    QStringList reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(names(search(page)), reversed.mid(2, 3));
    EXPECT_EQ(s_client->resultListSort(), EverythingSort::nameDescending);

    // Orders the engine does not keep fall back to names, and the list says so.
    page.sort = EverythingSort::sizeDescending;
    EXPECT_EQ(names(search(page)), all.mid(2, 3));
    EXPECT_EQ(s_client->resultListSort(), EverythingSort::nameAscending);

    page.max = 0;
    EXPECT_TRUE(search(page).items.isEmpty());
}

TEST_F(EngineTest, IndexFollowsChanges)
{
    auto found = [](const QString& text) {
        for (int i = 0; i < 300; ++i) {
            if (!search(text).items.isEmpty()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    auto gone = [](const QString& text) {
        for (int i = 0; i < 300; ++i) {
            if (search(text).items.isEmpty()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    writeFile(root() + "/fresh-file.txt", 5);
    EXPECT_TRUE(found(QStringLiteral("fresh-file")));
    EXPECT_EQ(search(QStringLiteral("fresh-file")).items.value(0).size, 5);
    QFile::remove(root() + "/fresh-file.txt");
    EXPECT_TRUE(gone(QStringLiteral("fresh-file")));

    writeFile(root() + "/newtree/inner/leaf-one.txt");
    EXPECT_TRUE(found(QStringLiteral("leaf-one")));
    QTemporaryDir outside;
    ASSERT_EQ(::rename(QFile::encodeName(root() + "/newtree").constData(),
                  QFile::encodeName(outside.path() + "/moved").constData()),
        0);
    EXPECT_TRUE(gone(QStringLiteral("leaf-one")));
    EXPECT_TRUE(gone(QStringLiteral("newtree")));
    // Changes in the folder that left the tree are no longer seen.
    writeFile(outside.path() + "/moved/inner/leaf-two.txt");
    // The engine sees changes in the order they come: once a later one inside the tree is found, the
    // write outside has been seen, and passed over.
    writeFile(root() + "/after-the-move.txt");
    EXPECT_TRUE(found(QStringLiteral("after-the-move")));
    EXPECT_TRUE(search(QStringLiteral("leaf-two")).items.isEmpty());
    QFile::remove(root() + "/after-the-move.txt");

    // A folder moved in is read whole.
    ASSERT_EQ(::rename(QFile::encodeName(outside.path() + "/moved").constData(),
                  QFile::encodeName(root() + "/back").constData()),
        0);
    EXPECT_TRUE(found(QStringLiteral("leaf-two")));
    QDir(root() + "/back").removeRecursively();
    EXPECT_TRUE(gone(QStringLiteral("leaf")));
}

TEST_F(EngineTest, RefusesPeersOfAnotherUser)
{
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const std::string path = s_engine->socket();
    struct stat st { };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Even with the socket opened to everyone, a peer of another user gets no answer.
    const QByteArray dir = QFile::encodeName(s_engine->runtimeDir());
    chmod(dir.constData(), 0711);
    chmod(path.c_str(), 0666);
    pid_t child = fork();
    if (child == 0) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
            _exit(2);
        }
        int fd = connectSocket(path);
        if (fd < 0) {
            _exit(3);
        }
        const std::string framed = searchd::bareRequest(searchd::Op::status);
        searchd::writeFully(fd, framed.data(), framed.size());
        std::string reply;
        _exit(searchd::readMessage(fd, reply, 1 << 20) ? 1 : 0);
    }
    int code = -1;
    waitpid(child, &code, 0);
    chmod(path.c_str(), 0600);
    chmod(dir.constData(), 0700);
    EXPECT_TRUE(WIFEXITED(code));
    EXPECT_EQ(WEXITSTATUS(code), 0);
    EXPECT_TRUE(status(path).has_value());
}
