#pragma once

#include <QDateTime>
#include <QLibrary>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// Client of the desktop search engine's SDK library (Everything64.dll): one query sent to the running
// engine, its answer turned into result items. The library keeps the query and its results per process,
// so one query runs at a time, on the caller's thread.

// Sort orders, by the engine's numbers; unknow stands for any other number.
enum class EverythingSort : int32_t {
    unknow = -1,
    nameAscending = 1,
    nameDescending = 2,
    pathAscending = 3,
    pathDescending = 4,
    sizeAscending = 5,
    sizeDescending = 6,
    extensionAscending = 7,
    extensionDescending = 8,
    typeNameAscending = 9,
    typeNameDescending = 10,
    dateCreatedAscending = 11,
    dateCreatedDescending = 12,
    dateModifiedAscending = 13,
    dateModifiedDescending = 14,
    attributesAscending = 15,
    attributesDescending = 16,
    fileListFilenameAscending = 17,
    fileListFilenameDescending = 18,
    runCountAscending = 19,
    runCountDescending = 20,
    dateRecentlyChangedAscending = 21,
    dateRecentlyChangedDescending = 22,
    dateAccessedAscending = 23,
    dateAccessedDescending = 24,
    dateRunAscending = 25,
    dateRunDescending = 26,
};
EverythingSort everythingSortFromNumber(uint32_t number);
// The number sent to the engine; unknow has none of its own and sends 0.
uint32_t everythingSortNumber(EverythingSort sort);

// The engine's error numbers; errorUnknow stands for any other number.
enum class EverythingErrorCode : int32_t {
    errorUnknow = -1,
    ok = 0,
    errorMemory = 1,
    errorIpc = 2,
    errorRegisterClassEx = 3,
    errorCreateWindow = 4,
    errorCreateThread = 5,
    errorInvalidIndex = 6,
    errorInvalidCall = 7,
    errorInvalidRequest = 8,
    errorInvalidParameter = 9,
};
EverythingErrorCode everythingErrorCodeFromNumber(uint32_t number);
QString everythingErrorCodeName(EverythingErrorCode code);

// An error the engine reported for a size or date read.
class EverythingException : public std::exception {
public:
    explicit EverythingException(EverythingErrorCode code);
    EverythingErrorCode code() const { return m_code; }
    // "EverythingError: <name of the code> "
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    EverythingErrorCode m_code;
    std::string m_what;
};

// The library could not be loaded, or lacks a function the client calls.
class EverythingLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which data the engine is asked for per result. resultType has no bit of its own in the engine's
// flag word; the other sixteen are its bits 0 to 15, in order.
struct RequestFlags {
    bool resultType = false;
    bool fileName = false;
    bool path = false;
    bool fullPathAndFileName = false;
    bool extension = false;
    bool size = false;
    bool dateCreated = false;
    bool dateModified = false;
    bool dateAccessed = false;
    bool attributes = false;
    bool fileListFileName = false;
    bool runCount = false;
    bool dateRun = false;
    bool dateRecentlyChanged = false;
    bool highlightedFileName = false;
    bool highlightedPath = false;
    bool highlightedFullPathAndFileName = false;

    // resultType false, every other flag set when its bit is.
    static RequestFlags fromFlags(uint32_t word);
    // The OR of the bits of the flags that are set.
    uint32_t flags() const;
    bool operator==(const RequestFlags&) const = default;
};

// The set the file search page asks for (word 0x207F).
RequestFlags searchPageRequestFlags();

// An instant with microseconds, shown in local time.
class LocalDateTime {
public:
    LocalDateTime() = default;
    static LocalDateTime fromMicrosecondsSinceEpoch(int64_t microseconds);
    int64_t microsecondsSinceEpoch() const { return m_micros; }
    QDateTime toQDateTime() const;
    // 2024-03-05 14:07:09.123, with three more digits for the microseconds when they are not zero.
    QString toString() const;
    bool operator==(const LocalDateTime&) const = default;

private:
    int64_t m_micros = 0;
};

// Microseconds from 1601-01-01 to 1970-01-01 (11644473600000000), worked out at its first use.
int64_t microsecondsFrom1601To1970();
// A FILETIME count (100 ns intervals since 1601-01-01 UTC) as an instant.
LocalDateTime fromFileTime(uint64_t count);

// The attribute word of a result; nothing of it is kept.
struct FileAttribute {
    QString toString() const { return QStringLiteral("FileAttribute"); }
    bool operator==(const FileAttribute&) const = default;
};

struct Query {
    QString search;
    bool matchCase = false;
    bool matchWholeWord = false;
    bool matchPath = false;
    bool regex = false;
    uint32_t max = 0;
    uint32_t offset = 0;
    EverythingSort sort = EverythingSort::nameAscending;
    RequestFlags requestFlags;

    // The combined hash of all fields, in the order above.
    size_t hashCode() const;
    bool operator==(const Query& other) const;
};
size_t qHash(const Query& query, size_t seed = 0);

class Everything;

// One result; a field whose flag was not granted holds nothing.
struct ResultItem {
    std::optional<bool> isFile, isFolder, isVolumn;
    std::optional<QString> filename, path, fullPathName, extension;
    std::optional<int64_t> size;
    std::optional<LocalDateTime> dateCreated, dateModified, dateAccessed, dateRun, dateRecentlyChanged;
    std::optional<FileAttribute> attributes;
    std::optional<QString> fileListFileName;
    std::optional<uint32_t> runCount;
    std::optional<QString> highlightedFileName, highlightedPath, highlightedFullPathAndFileName;

    // Reads the fields of the granted flags for the result at index, in the order of the flag table.
    static ResultItem fromRequestFlags(Everything& client, const RequestFlags& flags, uint32_t index);
    // Each present field as "name: value, ".
    QString toString() const;
};

struct Results {
    uint32_t numResults = 0;
    RequestFlags requestFlags;
    QList<ResultItem> items;
};

// The SDK's functions, each looked up by name at its first call and kept.
class EverythingBase {
public:
    enum Function {
        SetSearchW,
        SetMatchCase,
        SetMatchWholeWord,
        SetMatchPath,
        SetRegex,
        SetMax,
        SetOffset,
        SetSort,
        SetRequestFlags,
        QueryW,
        GetNumFileResults,
        GetNumFolderResults,
        GetNumResults,
        GetTotFileResults,
        GetTotFolderResults,
        GetTotResults,
        GetResultListRequestFlags,
        GetResultListSort,
        GetLastError,
        IsFileResult,
        IsFolderResult,
        IsVolumeResult,
        GetResultFileNameW,
        GetResultPathW,
        GetResultExtensionW,
        GetResultFileListFileNameW,
        GetResultHighlightedFileNameW,
        GetResultHighlightedPathW,
        GetResultHighlightedFullPathAndFileNameW,
        GetResultFullPathNameW,
        GetResultSize,
        GetResultDateCreated,
        GetResultDateModified,
        GetResultDateAccessed,
        GetResultDateRun,
        GetResultDateRecentlyChanged,
        GetResultAttributes,
        GetResultRunCount,
        FunctionCount
    };
    static const char* functionName(Function function);

    explicit EverythingBase(std::unique_ptr<QLibrary> library);
    virtual ~EverythingBase();
    EverythingBase(const EverythingBase&) = delete;
    EverythingBase& operator=(const EverythingBase&) = delete;

protected:
    // Throws EverythingLibraryError when the library has no such function.
    template <typename F> F bound(Function function) { return reinterpret_cast<F>(resolve(function)); }

private:
    QFunctionPointer resolve(Function function);

    std::unique_ptr<QLibrary> m_library;
    std::array<QFunctionPointer, FunctionCount> m_functions {};
};

class Everything : public EverythingBase {
public:
    // Loads the library at path; throws EverythingLibraryError when it cannot be loaded.
    static std::unique_ptr<Everything> fromLibraryPath(const QString& path);
    using EverythingBase::EverythingBase;

    void setSearch(const QString& search);
    void setMatchCase(bool enable);
    void setMatchWholeWord(bool enable);
    void setMatchPath(bool enable);
    void setRegex(bool enable);
    void setMax(uint32_t max);
    void setSort(EverythingSort sort);
    void setRequestFlags(const RequestFlags& flags);

    // Hands every setting of the query to the engine.
    void setQuery(const Query& query);
    // Runs the query and waits for the engine's answer.
    bool query();
    // setQuery, query, the list's counts and flags, then one item per result. Throws
    // EverythingException when a size or date read fails with a known error.
    Results runQuery(const Query& query);

    uint32_t numFileResults();
    uint32_t numFolderResults();
    uint32_t numResults();
    uint32_t totFileResults();
    uint32_t totFolderResults();
    uint32_t totResults();
    RequestFlags resultListRequestFlags();
    EverythingSort resultListSort();
    uint32_t lastError();

    bool isFileResult(uint32_t index);
    bool isFolderResult(uint32_t index);
    bool isVolumeResult(uint32_t index);

    QString getResultFileName(uint32_t index);
    QString getResultPath(uint32_t index);
    QString getResultFullPathName(uint32_t index);
    QString getResultExtension(uint32_t index);
    QString getResultFileListFileName(uint32_t index);
    QString getResultHighlightedFileName(uint32_t index);
    QString getResultHighlightedPath(uint32_t index);
    QString getResultHighlightedFullPathAndFileName(uint32_t index);
    int64_t getResultSize(uint32_t index);
    LocalDateTime getResultDateCreated(uint32_t index);
    LocalDateTime getResultDateModified(uint32_t index);
    LocalDateTime getResultDateAccessed(uint32_t index);
    LocalDateTime getResultDateRun(uint32_t index);
    LocalDateTime getResultDateRecentlyChanged(uint32_t index);
    FileAttribute getResultAttributes(uint32_t index);
    uint32_t getResultRunCount(uint32_t index);

    // Raises EverythingException for a known error number other than 0.
    static void _checkLastError(uint32_t number);

    // Text rules of the SDK: a NUL-terminated UTF-16 copy going in; coming out, a copy up to the first
    // zero unit, the empty text for a null pointer.
    static std::u16string toEngineText(const QString& text);
    static QString fromEngineText(const char16_t* text);

    // The size the engine is told for a path that fits (the buffer has one unit more); a longer
    // one gets a buffer of its length, up to the longest path Windows has.
    static constexpr uint32_t fullPathBufferSize = 260;
    static constexpr uint32_t longestFullPath = 32767; // units, with the terminating zero

private:
    QString textResult(Function function, uint32_t index);
    // The size and date calls fill 8 little-endian bytes and report failure through the last error.
    int64_t eightByteResult(Function function, uint32_t index);
    LocalDateTime _getFileTime(Function function, uint32_t index);
    void setBool(Function function, bool enable);
    uint32_t dwordResult(Function function);
};
