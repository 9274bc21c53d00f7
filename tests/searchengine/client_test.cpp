#include "searchengine/everything.h"

#include <QDateTime>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The scripted library: its controls are looked up beside the SDK functions.
class FakeLibrary {
public:
    explicit FakeLibrary(const char* path = VARNEK_FAKE_EVERYTHING)
        : m_library(QString::fromUtf8(path))
    {
        EXPECT_TRUE(m_library.load()) << m_library.errorString().toStdString();
    }
    void reset(uint32_t results, uint32_t grantedFlags, int failSizeWith = -1)
    {
        reinterpret_cast<void (*)(uint32_t, uint32_t, int)>(m_library.resolve("Fake_Reset"))(
            results, grantedFlags, failSizeWith);
    }
    // A path of this many units; a length query answers claimedLength (0: the path's length).
    void setLongPath(uint32_t units, uint32_t claimedLength = 0)
    {
        reinterpret_cast<void (*)(uint32_t, uint32_t)>(m_library.resolve("Fake_SetLongPath"))(
            units, claimedLength);
    }
    QStringList log()
    {
        auto text = reinterpret_cast<const char* (*)()>(m_library.resolve("Fake_Log"))();
        return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QLibrary m_library;
};

Query pageQuery(const QString& search)
{
    Query query;
    query.search = search;
    query.max = 100;
    query.sort = EverythingSort::nameAscending;
    query.requestFlags = searchPageRequestFlags();
    return query;
}

QString localText(int64_t msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

TEST(EverythingValues, FileTimeCountsAreMicrosecondsSince1601)
{
    EXPECT_EQ(microsecondsFrom1601To1970(), 11644473600000000LL);
    LocalDateTime epoch = fromFileTime(116444736000000000ull);
    EXPECT_EQ(epoch.microsecondsSinceEpoch(), 0);
    EXPECT_EQ(epoch.toString(), localText(0));
    // 19 hundred-nanosecond steps are one whole microsecond; the rest is dropped.
    LocalDateTime plusOne = fromFileTime(116444736000000019ull);
    EXPECT_EQ(plusOne.microsecondsSinceEpoch(), 1);
    EXPECT_EQ(plusOne.toString(), localText(0) + QStringLiteral("001"));
    EXPECT_EQ(
        fromFileTime(116444736000000000ull + 12345678).toString(), localText(1234) + QStringLiteral("567"));
    // Before 1970 the milliseconds still count forwards from the whole second.
    EXPECT_EQ(fromFileTime(116444736000000000ull - 10).toString(), localText(-1) + QStringLiteral("999"));
}

TEST(EverythingValues, FlagWordOfThePageAndBack)
{
    RequestFlags flags = RequestFlags::fromFlags(0x207F);
    RequestFlags expected;
    expected.fileName = expected.path = expected.fullPathAndFileName = expected.extension = true;
    expected.size = expected.dateCreated = expected.dateModified = expected.highlightedFileName = true;
    EXPECT_EQ(flags, expected);
    EXPECT_FALSE(flags.resultType);

    RequestFlags page = searchPageRequestFlags();
    EXPECT_TRUE(page.resultType);
    EXPECT_EQ(page.flags(), 0x207Fu);
    EXPECT_EQ(page.flags(), 8319u);
    for (uint32_t bit = 0; bit < 16; ++bit) {
        EXPECT_EQ(RequestFlags::fromFlags(1u << bit).flags(), 1u << bit) << bit;
    }
    // Bits above the sixteen flags have no field.
    EXPECT_EQ(RequestFlags::fromFlags(0xFFFFFFFF).flags(), 0xFFFFu);
}

TEST(EverythingValues, SortAndErrorNumbers)
{
    EXPECT_EQ(everythingSortFromNumber(0), EverythingSort::unknow);
    EXPECT_EQ(everythingSortFromNumber(27), EverythingSort::unknow);
    EXPECT_EQ(everythingSortFromNumber(1), EverythingSort::nameAscending);
    EXPECT_EQ(everythingSortFromNumber(26), EverythingSort::dateRunDescending);
    EXPECT_LT(EverythingSort::nameAscending, EverythingSort::nameDescending);
    EXPECT_EQ(everythingErrorCodeFromNumber(2), EverythingErrorCode::errorIpc);
    EXPECT_EQ(everythingErrorCodeFromNumber(10), EverythingErrorCode::errorUnknow);
    EXPECT_EQ(EverythingException(EverythingErrorCode::errorIpc).toString(),
        QStringLiteral("EverythingError: errorIpc "));
    EXPECT_STREQ(
        EverythingException(EverythingErrorCode::errorMemory).what(), "EverythingError: errorMemory ");
}

TEST(EverythingValues, QueriesAreEqualWhenEveryFieldIs)
{
    Query base = pageQuery(QStringLiteral("abc"));
    Query same = pageQuery(QStringLiteral("abc"));
    EXPECT_EQ(base, same);
    EXPECT_EQ(base.hashCode(), same.hashCode());
    EXPECT_EQ(qHash(base), qHash(same));
    const std::vector<std::function<void(Query&)>> changes = {
        [](Query& q) { q.search = QStringLiteral("abd"); },
        [](Query& q) { q.matchCase = true; },
        [](Query& q) { q.matchWholeWord = true; },
        [](Query& q) { q.matchPath = true; },
        [](Query& q) { q.regex = true; },
        [](Query& q) { q.max = 101; },
        [](Query& q) { q.offset = 1; },
        [](Query& q) { q.sort = EverythingSort::nameDescending; },
        [](Query& q) { q.requestFlags.resultType = false; },
        [](Query& q) { q.requestFlags.dateAccessed = true; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        Query other = base;
        changes[i](other);
        EXPECT_NE(base, other) << i;
        EXPECT_NE(base.hashCode(), other.hashCode()) << i;
    }
}

TEST(EverythingClient, SendsTheQueryInOrderAndReadsTheListBeforeTheItems)
{
    FakeLibrary fake;
    fake.reset(0, 0x207F);
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_FAKE_EVERYTHING));
    Query query = pageQuery(QString());
    query.matchWholeWord = true;
    query.offset = 7;
    Results results = client->runQuery(query);
    EXPECT_EQ(results.numResults, 0u);
    EXPECT_TRUE(results.items.isEmpty());
    // Eighteen calls before the first result; the empty text is one zero unit.
    const QStringList expected = {
        "SetSearchW |1 units",
        "SetMatchCase 0",
        "SetMatchWholeWord 1",
        "SetMatchPath 0",
        "SetRegex 0",
        "SetMax 100",
        "SetOffset 7",
        "SetSort 1",
        "SetRequestFlags 8319",
        "QueryW 1",
        "GetNumFileResults",
        "GetNumFolderResults",
        "GetNumResults",
        "GetTotFileResults",
        "GetTotFolderResults",
        "GetTotResults",
        "GetResultListRequestFlags",
        "GetResultListSort",
    };
    EXPECT_EQ(fake.log(), expected);

    fake.reset(0, 0);
    client->setSearch(QStringLiteral("报告 a"));
    EXPECT_EQ(fake.log(), QStringList { "SetSearchW \\u25253\\u21578 a|5 units" });
}

TEST(EverythingClient, ItemsHoldTheGrantedFieldsOnly)
{
    FakeLibrary fake;
    fake.reset(2, 0x207F);
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_FAKE_EVERYTHING));
    Results results = client->runQuery(pageQuery(QStringLiteral("a")));
    ASSERT_EQ(results.items.size(), 2);
    const ResultItem& item = results.items[1];
    // The engine reports no bit for the kind, so the items of a query carry none.
    EXPECT_FALSE(item.isFile.has_value());
    EXPECT_FALSE(item.dateAccessed.has_value());
    EXPECT_EQ(item.fullPathName, QStringLiteral("C:\\Tools\\a.txt"));
    EXPECT_EQ(item.extension, QString()); // a null pointer reads as the empty text
    EXPECT_EQ(item.size, 1048576);
    EXPECT_EQ(item.dateCreated->microsecondsSinceEpoch(), 1);
    const QString date = localText(0) + QStringLiteral("001");
    EXPECT_EQ(item.toString(),
        QStringLiteral(
            "filename: a.txt, path: C:\\Tools, fullPathName: C:\\Tools\\a.txt, extension: , size: 1048576, "
            "dateCreated: %1, dateModified: %1, highlightedFileName: *a*.txt, ")
            .arg(date));
    EXPECT_TRUE(fake.log().contains("GetResultFullPathNameW 1 size 260"));

    // Every flag, and the kind asked for by the caller: a BOOL is true only as 1.
    fake.reset(1, 0xFFFF);
    RequestFlags all = RequestFlags::fromFlags(0xFFFF);
    all.resultType = true;
    ResultItem full = ResultItem::fromRequestFlags(*client, all, 0);
    EXPECT_EQ(full.isFile, false);
    EXPECT_EQ(full.isFolder, false);
    EXPECT_EQ(full.isVolumn, true);
    EXPECT_EQ(full.runCount, 7u);
    EXPECT_TRUE(
        full.toString().endsWith(QStringLiteral("attributes: FileAttribute, fileListFileName: , runCount: 7, "
                                                "dateRun: %1, dateRecentlyChanged: %1, highlightedFileName: "
                                                "*a*.txt, highlightedPath: C:\\Tools, "
                                                "highlightedFullPathAndFileName: C:\\Tools\\*a*.txt, ")
                                     .arg(date)));
}

// The length is asked first: a path longer than 260 units is read whole; a library that claims a
// shorter length than it has, or an absurd one, never gets a buffer overrun or a huge allocation.
TEST(EverythingClient, AFullPathIsReadAtTheLengthTheLibraryTells)
{
    FakeLibrary fake;
    const struct {
        uint32_t units;
        uint32_t claimed;
        qsizetype read;
    } cases[] = {
        { 300, 0, 300 }, // told its own length
        { 40000, 0, 32767 }, // beyond the longest Windows path: cut there
        { 300, 10, 260 }, // a short claim still gets the usual buffer
        { 300, 0xFFFFFFFF, 300 },
    };
    for (const auto& c : cases) {
        fake.reset(1, 0x0004);
        fake.setLongPath(c.units, c.claimed);
        auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_FAKE_EVERYTHING));
        EXPECT_EQ(client->getResultFullPathName(0), QString(c.read, QLatin1Char('x')))
            << c.units << " " << c.claimed;
    }
}

TEST(EverythingClient, FailedSizeAndDateReadsRaiseKnownErrors)
{
    FakeLibrary fake;
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_FAKE_EVERYTHING));
    const char* names[]
        = { "errorMemory", "errorIpc", "errorRegisterClassEx", "errorCreateWindow", "errorCreateThread",
              "errorInvalidIndex", "errorInvalidCall", "errorInvalidRequest", "errorInvalidParameter" };
    for (int number = 1; number <= 9; ++number) {
        fake.reset(1, 0x0010, number);
        try {
            client->runQuery(pageQuery(QStringLiteral("a")));
            ADD_FAILURE() << "no exception for " << number;
        } catch (const EverythingException& error) {
            EXPECT_EQ(error.toString(),
                QStringLiteral("EverythingError: %1 ").arg(QLatin1String(names[number - 1])));
        }
        fake.reset(1, 0, number);
        EXPECT_THROW(client->getResultDateModified(0), EverythingException) << number;
    }
    // 0 and numbers outside 1 to 9 raise nothing; the buffer is read as the library left it.
    for (int number : { 0, 10 }) {
        fake.reset(1, 0x0030, number);
        Results results = client->runQuery(pageQuery(QStringLiteral("a")));
        ASSERT_EQ(results.items.size(), 1) << number;
        EXPECT_EQ(results.items[0].size, 0);
        EXPECT_EQ(results.items[0].dateCreated->microsecondsSinceEpoch(), -microsecondsFrom1601To1970());
    }
}

TEST(EverythingClient, LibraryThatCannotBeUsed)
{
    EXPECT_THROW(
        Everything::fromLibraryPath(QStringLiteral("/nonexistent/Everything64.dll")), EverythingLibraryError);
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("Everything64.dll")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    text.close();
    EXPECT_THROW(Everything::fromLibraryPath(text.fileName()), EverythingLibraryError);

    // A missing function fails at its first call, not at loading.
    FakeLibrary fake(VARNEK_FAKE_EVERYTHING_NOSIZE);
    fake.reset(1, 0x0011);
    auto client = Everything::fromLibraryPath(QStringLiteral(VARNEK_FAKE_EVERYTHING_NOSIZE));
    client->setQuery(pageQuery(QStringLiteral("a")));
    try {
        client->runQuery(pageQuery(QStringLiteral("a")));
        ADD_FAILURE() << "no error";
    } catch (const EverythingLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find("Everything_GetResultSize"), std::string::npos)
            << error.what();
    }
}
