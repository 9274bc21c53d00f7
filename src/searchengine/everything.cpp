#include "searchengine/everything.h"

#include <QDate>
#include <QFileInfo>
#include <QHashFunctions>

#include <cstring>
#include <vector>

namespace {

using DWORD = uint32_t;
using BOOL = int32_t;
using VoidText = void (*)(const char16_t*);
using VoidBool = void (*)(BOOL);
using VoidDword = void (*)(DWORD);
using BoolBool = BOOL (*)(BOOL);
using DwordVoid = DWORD (*)();
using BoolDword = BOOL (*)(DWORD);
using TextDword = const char16_t* (*)(DWORD);
using FullPathFn = DWORD (*)(DWORD, char16_t*, DWORD);
using BoolDwordBuffer = BOOL (*)(DWORD, void*);
using DwordDword = DWORD (*)(DWORD);

const char* const functionNames[] = {
    "Everything_SetSearchW",
    "Everything_SetMatchCase",
    "Everything_SetMatchWholeWord",
    "Everything_SetMatchPath",
    "Everything_SetRegex",
    "Everything_SetMax",
    "Everything_SetOffset",
    "Everything_SetSort",
    "Everything_SetRequestFlags",
    "Everything_QueryW",
    "Everything_GetNumFileResults",
    "Everything_GetNumFolderResults",
    "Everything_GetNumResults",
    "Everything_GetTotFileResults",
    "Everything_GetTotFolderResults",
    "Everything_GetTotResults",
    "Everything_GetResultListRequestFlags",
    "Everything_GetResultListSort",
    "Everything_GetLastError",
    "Everything_IsFileResult",
    "Everything_IsFolderResult",
    "Everything_IsVolumeResult",
    "Everything_GetResultFileNameW",
    "Everything_GetResultPathW",
    "Everything_GetResultExtensionW",
    "Everything_GetResultFileListFileNameW",
    "Everything_GetResultHighlightedFileNameW",
    "Everything_GetResultHighlightedPathW",
    "Everything_GetResultHighlightedFullPathAndFileNameW",
    "Everything_GetResultFullPathNameW",
    "Everything_GetResultSize",
    "Everything_GetResultDateCreated",
    "Everything_GetResultDateModified",
    "Everything_GetResultDateAccessed",
    "Everything_GetResultDateRun",
    "Everything_GetResultDateRecentlyChanged",
    "Everything_GetResultAttributes",
    "Everything_GetResultRunCount",
};
static_assert(std::size(functionNames) == EverythingBase::FunctionCount);

// Flags in the order of their bits 0 to 15.
constexpr bool RequestFlags::*flagFields[] = {
    &RequestFlags::fileName,
    &RequestFlags::path,
    &RequestFlags::fullPathAndFileName,
    &RequestFlags::extension,
    &RequestFlags::size,
    &RequestFlags::dateCreated,
    &RequestFlags::dateModified,
    &RequestFlags::dateAccessed,
    &RequestFlags::attributes,
    &RequestFlags::fileListFileName,
    &RequestFlags::runCount,
    &RequestFlags::dateRun,
    &RequestFlags::dateRecentlyChanged,
    &RequestFlags::highlightedFileName,
    &RequestFlags::highlightedPath,
    &RequestFlags::highlightedFullPathAndFileName,
};

int64_t readLittleEndian64(const unsigned char* bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return int64_t(value);
}

} // namespace

EverythingSort everythingSortFromNumber(uint32_t number)
{
    return number >= 1 && number <= 26 ? EverythingSort(int32_t(number)) : EverythingSort::unknow;
}

uint32_t everythingSortNumber(EverythingSort sort)
{
    return sort == EverythingSort::unknow ? 0 : uint32_t(sort);
}

EverythingErrorCode everythingErrorCodeFromNumber(uint32_t number)
{
    return number <= 9 ? EverythingErrorCode(int32_t(number)) : EverythingErrorCode::errorUnknow;
}

QString everythingErrorCodeName(EverythingErrorCode code)
{
    switch (code) {
    case EverythingErrorCode::ok:
        return QStringLiteral("ok");
    case EverythingErrorCode::errorMemory:
        return QStringLiteral("errorMemory");
    case EverythingErrorCode::errorIpc:
        return QStringLiteral("errorIpc");
    case EverythingErrorCode::errorRegisterClassEx:
        return QStringLiteral("errorRegisterClassEx");
    case EverythingErrorCode::errorCreateWindow:
        return QStringLiteral("errorCreateWindow");
    case EverythingErrorCode::errorCreateThread:
        return QStringLiteral("errorCreateThread");
    case EverythingErrorCode::errorInvalidIndex:
        return QStringLiteral("errorInvalidIndex");
    case EverythingErrorCode::errorInvalidCall:
        return QStringLiteral("errorInvalidCall");
    case EverythingErrorCode::errorInvalidRequest:
        return QStringLiteral("errorInvalidRequest");
    case EverythingErrorCode::errorInvalidParameter:
        return QStringLiteral("errorInvalidParameter");
    case EverythingErrorCode::errorUnknow:
        break;
    }
    return QStringLiteral("errorUnknow");
}

EverythingException::EverythingException(EverythingErrorCode code)
    : m_code(code)
    , m_what(toString().toStdString())
{
}

QString EverythingException::toString() const
{
    return QStringLiteral("EverythingError: ") + everythingErrorCodeName(m_code) + QLatin1Char(' ');
}

RequestFlags RequestFlags::fromFlags(uint32_t word)
{
    RequestFlags flags;
    for (size_t bit = 0; bit < std::size(flagFields); ++bit) {
        flags.*flagFields[bit] = (word >> bit) & 1;
    }
    return flags;
}

uint32_t RequestFlags::flags() const
{
    uint32_t word = 0;
    for (size_t bit = 0; bit < std::size(flagFields); ++bit) {
        if (this->*flagFields[bit]) {
            word |= 1u << bit;
        }
    }
    return word;
}

RequestFlags searchPageRequestFlags()
{
    RequestFlags flags = RequestFlags::fromFlags(0x207F);
    flags.resultType = true;
    return flags;
}

LocalDateTime LocalDateTime::fromMicrosecondsSinceEpoch(int64_t microseconds)
{
    LocalDateTime value;
    value.m_micros = microseconds;
    return value;
}

namespace {

// Whole milliseconds and the microseconds left over, rounded towards the past.
std::pair<int64_t, int> splitMicros(int64_t micros)
{
    int64_t millis = micros / 1000;
    int rest = int(micros % 1000);
    if (rest < 0) {
        rest += 1000;
        --millis;
    }
    return { millis, rest };
}

} // namespace

QDateTime LocalDateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(splitMicros(m_micros).first, Qt::LocalTime);
}

QString LocalDateTime::toString() const
{
    auto [millis, micros] = splitMicros(m_micros);
    QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    QDate date = local.date();
    QTime time = local.time();
    QString text = QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'))
                       .arg(time.hour(), 2, 10, QLatin1Char('0'))
                       .arg(time.minute(), 2, 10, QLatin1Char('0'))
                       .arg(time.second(), 2, 10, QLatin1Char('0'))
                       .arg(time.msec(), 3, 10, QLatin1Char('0'));
    if (micros != 0) {
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    }
    return text;
}

int64_t microsecondsFrom1601To1970()
{
    static const int64_t span = QDate(1601, 1, 1).daysTo(QDate(1970, 1, 1)) * 86400LL * 1000000LL;
    return span;
}

LocalDateTime fromFileTime(uint64_t count)
{
    return LocalDateTime::fromMicrosecondsSinceEpoch(int64_t(count / 10) - microsecondsFrom1601To1970());
}

size_t Query::hashCode() const
{
    return qHashMulti(0, search, matchCase, matchWholeWord, matchPath, regex, max, offset, int32_t(sort),
        requestFlags.resultType, requestFlags.flags());
}

// Field by field: two different queries whose hash codes collide are still different queries.
bool Query::operator==(const Query& other) const
{
    return search == other.search && matchCase == other.matchCase && matchWholeWord == other.matchWholeWord
        && matchPath == other.matchPath && regex == other.regex && max == other.max && offset == other.offset
        && sort == other.sort && requestFlags == other.requestFlags;
}

size_t qHash(const Query& query, size_t seed)
{
    return qHashMulti(seed, query.hashCode());
}

ResultItem ResultItem::fromRequestFlags(Everything& client, const RequestFlags& flags, uint32_t index)
{
    ResultItem item;
    if (flags.resultType) {
        item.isFile = client.isFileResult(index);
        if (*item.isFile) {
            item.isFolder = false;
            item.isVolumn = false;
        } else {
            item.isFolder = client.isFolderResult(index);
            if (!*item.isFolder) {
                item.isVolumn = client.isVolumeResult(index);
            }
        }
    }
    if (flags.fileName) {
        item.filename = client.getResultFileName(index);
    }
    if (flags.path) {
        item.path = client.getResultPath(index);
    }
    if (flags.fullPathAndFileName) {
        item.fullPathName = client.getResultFullPathName(index);
    }
    if (flags.extension) {
        item.extension = client.getResultExtension(index);
    }
    if (flags.size) {
        item.size = client.getResultSize(index);
    }
    if (flags.dateCreated) {
        item.dateCreated = client.getResultDateCreated(index);
    }
    if (flags.dateModified) {
        item.dateModified = client.getResultDateModified(index);
    }
    if (flags.dateAccessed) {
        item.dateAccessed = client.getResultDateAccessed(index);
    }
    if (flags.attributes) {
        item.attributes = client.getResultAttributes(index);
    }
    if (flags.fileListFileName) {
        item.fileListFileName = client.getResultFileListFileName(index);
    }
    if (flags.runCount) {
        item.runCount = client.getResultRunCount(index);
    }
    if (flags.dateRun) {
        item.dateRun = client.getResultDateRun(index);
    }
    if (flags.dateRecentlyChanged) {
        item.dateRecentlyChanged = client.getResultDateRecentlyChanged(index);
    }
    if (flags.highlightedFileName) {
        item.highlightedFileName = client.getResultHighlightedFileName(index);
    }
    if (flags.highlightedPath) {
        item.highlightedPath = client.getResultHighlightedPath(index);
    }
    if (flags.highlightedFullPathAndFileName) {
        item.highlightedFullPathAndFileName = client.getResultHighlightedFullPathAndFileName(index);
    }
    return item;
}

QString ResultItem::toString() const
{
    QString text;
    auto add = [&text](const char* name, const QString& value) {
        text += QLatin1String(name) + QStringLiteral(": ") + value + QStringLiteral(", ");
    };
    auto addText = [&](const char* name, const std::optional<QString>& value) {
        if (value) {
            add(name, *value);
        }
    };
    auto addDate = [&](const char* name, const std::optional<LocalDateTime>& value) {
        if (value) {
            add(name, value->toString());
        }
    };
    addText("filename", filename);
    addText("path", path);
    addText("fullPathName", fullPathName);
    addText("extension", extension);
    if (size) {
        add("size", QString::number(*size));
    }
    addDate("dateCreated", dateCreated);
    addDate("dateModified", dateModified);
    addDate("dateAccessed", dateAccessed);
    if (attributes) {
        add("attributes", attributes->toString());
    }
    addText("fileListFileName", fileListFileName);
    if (runCount) {
        add("runCount", QString::number(*runCount));
    }
    addDate("dateRun", dateRun);
    addDate("dateRecentlyChanged", dateRecentlyChanged);
    addText("highlightedFileName", highlightedFileName);
    addText("highlightedPath", highlightedPath);
    addText("highlightedFullPathAndFileName", highlightedFullPathAndFileName);
    return text;
}

const char* EverythingBase::functionName(Function function)
{
    return functionNames[function];
}

EverythingBase::EverythingBase(std::unique_ptr<QLibrary> library)
    : m_library(std::move(library))
{
}

// The library stays loaded: it keeps the process's query state, as the engine's SDK does.
EverythingBase::~EverythingBase() = default;

QFunctionPointer EverythingBase::resolve(Function function)
{
    QFunctionPointer& slot = m_functions[function];
    if (!slot) {
        slot = m_library->resolve(functionNames[function]);
        if (!slot) {
            throw EverythingLibraryError(
                QStringLiteral("%1 has no function %2")
                    .arg(QFileInfo(m_library->fileName()).fileName(), QLatin1String(functionNames[function]))
                    .toStdString());
        }
    }
    return slot;
}

std::unique_ptr<Everything> Everything::fromLibraryPath(const QString& path)
{
    auto library = std::make_unique<QLibrary>(path);
    if (!QFileInfo(path).isFile() || !library->load()) {
        throw EverythingLibraryError(
            QStringLiteral("cannot load %1: %2").arg(path, library->errorString()).toStdString());
    }
    return std::make_unique<Everything>(std::move(library));
}

std::u16string Everything::toEngineText(const QString& text)
{
    // std::u16string keeps one zero unit after its contents, which the engine reads as the end.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

QString Everything::fromEngineText(const char16_t* text)
{
    if (!text) {
        return QString();
    }
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return QString(reinterpret_cast<const QChar*>(text), qsizetype(length));
}

void Everything::_checkLastError(uint32_t number)
{
    EverythingErrorCode code = everythingErrorCodeFromNumber(number);
    if (code != EverythingErrorCode::ok && code != EverythingErrorCode::errorUnknow) {
        throw EverythingException(code);
    }
}

void Everything::setSearch(const QString& search)
{
    std::u16string text = toEngineText(search);
    bound<VoidText>(SetSearchW)(text.c_str());
}

void Everything::setBool(Function function, bool enable)
{
    bound<VoidBool>(function)(enable ? 1 : 0);
}

void Everything::setMatchCase(bool enable)
{
    setBool(SetMatchCase, enable);
}
void Everything::setMatchWholeWord(bool enable)
{
    setBool(SetMatchWholeWord, enable);
}
void Everything::setMatchPath(bool enable)
{
    setBool(SetMatchPath, enable);
}
void Everything::setRegex(bool enable)
{
    setBool(SetRegex, enable);
}
void Everything::setMax(uint32_t max)
{
    bound<VoidDword>(SetMax)(max);
}
void Everything::setSort(EverythingSort sort)
{
    bound<VoidDword>(SetSort)(everythingSortNumber(sort));
}
void Everything::setRequestFlags(const RequestFlags& flags)
{
    bound<VoidDword>(SetRequestFlags)(flags.flags());
}

void Everything::setQuery(const Query& query)
{
    setSearch(query.search);
    setMatchCase(query.matchCase);
    setMatchWholeWord(query.matchWholeWord);
    setMatchPath(query.matchPath);
    setRegex(query.regex);
    setMax(query.max);
    bound<VoidDword>(SetOffset)(query.offset);
    setSort(query.sort);
    setRequestFlags(query.requestFlags);
}

bool Everything::query()
{
    return bound<BoolBool>(QueryW)(1) != 0;
}

Results Everything::runQuery(const Query& q)
{
    setQuery(q);
    query();
    numFileResults();
    numFolderResults();
    Results results;
    results.numResults = numResults();
    totFileResults();
    totFolderResults();
    totResults();
    results.requestFlags = resultListRequestFlags();
    resultListSort();
    results.items.reserve(qsizetype(results.numResults));
    for (uint32_t index = 0; index < results.numResults; ++index) {
        results.items.append(ResultItem::fromRequestFlags(*this, results.requestFlags, index));
    }
    return results;
}

uint32_t Everything::dwordResult(Function function)
{
    return bound<DwordVoid>(function)();
}

uint32_t Everything::numFileResults()
{
    return dwordResult(GetNumFileResults);
}
uint32_t Everything::numFolderResults()
{
    return dwordResult(GetNumFolderResults);
}
uint32_t Everything::numResults()
{
    return dwordResult(GetNumResults);
}
uint32_t Everything::totFileResults()
{
    return dwordResult(GetTotFileResults);
}
uint32_t Everything::totFolderResults()
{
    return dwordResult(GetTotFolderResults);
}
uint32_t Everything::totResults()
{
    return dwordResult(GetTotResults);
}
RequestFlags Everything::resultListRequestFlags()
{
    return RequestFlags::fromFlags(dwordResult(GetResultListRequestFlags));
}
EverythingSort Everything::resultListSort()
{
    return everythingSortFromNumber(dwordResult(GetResultListSort));
}
uint32_t Everything::lastError()
{
    return dwordResult(GetLastError);
}

bool Everything::isFileResult(uint32_t index)
{
    return bound<BoolDword>(IsFileResult)(index) == 1;
}
bool Everything::isFolderResult(uint32_t index)
{
    return bound<BoolDword>(IsFolderResult)(index) == 1;
}
bool Everything::isVolumeResult(uint32_t index)
{
    return bound<BoolDword>(IsVolumeResult)(index) == 1;
}

QString Everything::textResult(Function function, uint32_t index)
{
    return fromEngineText(bound<TextDword>(function)(index));
}

QString Everything::getResultFileName(uint32_t index)
{
    return textResult(GetResultFileNameW, index);
}
QString Everything::getResultPath(uint32_t index)
{
    return textResult(GetResultPathW, index);
}
QString Everything::getResultExtension(uint32_t index)
{
    return textResult(GetResultExtensionW, index);
}
QString Everything::getResultFileListFileName(uint32_t index)
{
    return textResult(GetResultFileListFileNameW, index);
}
QString Everything::getResultHighlightedFileName(uint32_t index)
{
    return textResult(GetResultHighlightedFileNameW, index);
}
QString Everything::getResultHighlightedPath(uint32_t index)
{
    return textResult(GetResultHighlightedPathW, index);
}
QString Everything::getResultHighlightedFullPathAndFileName(uint32_t index)
{
    return textResult(GetResultHighlightedFullPathAndFileNameW, index);
}

QString Everything::getResultFullPathName(uint32_t index)
{
    // Asked without a buffer, the library tells the length of the path (without its terminating
    // zero), so a path longer than the usual buffer is read whole. The usual buffer stays the least, and
    // no buffer is longer than the longest path Windows has.
    const auto call = bound<FullPathFn>(GetResultFullPathNameW);
    const uint32_t needed = std::min(call(index, nullptr, 0), longestFullPath - 1);
    const uint32_t size = std::max(needed + 1, fullPathBufferSize);
    // Zeroed and one unit longer than the library is told, so that a library that writes nothing
    // leaves the empty text and one that fills it to the end still ends in a zero.
    std::vector<char16_t> buffer(size + 1, 0);
    call(index, buffer.data(), size);
    buffer.back() = 0;
    return fromEngineText(buffer.data());
}

int64_t Everything::eightByteResult(Function function, uint32_t index)
{
    unsigned char buffer[8] = {};
    if (!bound<BoolDwordBuffer>(function)(index, buffer)) {
        _checkLastError(lastError());
    }
    return readLittleEndian64(buffer);
}

int64_t Everything::getResultSize(uint32_t index)
{
    return eightByteResult(GetResultSize, index);
}

LocalDateTime Everything::_getFileTime(Function function, uint32_t index)
{
    return fromFileTime(uint64_t(eightByteResult(function, index)));
}

LocalDateTime Everything::getResultDateCreated(uint32_t index)
{
    return _getFileTime(GetResultDateCreated, index);
}
LocalDateTime Everything::getResultDateModified(uint32_t index)
{
    return _getFileTime(GetResultDateModified, index);
}
LocalDateTime Everything::getResultDateAccessed(uint32_t index)
{
    return _getFileTime(GetResultDateAccessed, index);
}
LocalDateTime Everything::getResultDateRun(uint32_t index)
{
    return _getFileTime(GetResultDateRun, index);
}
LocalDateTime Everything::getResultDateRecentlyChanged(uint32_t index)
{
    return _getFileTime(GetResultDateRecentlyChanged, index);
}

FileAttribute Everything::getResultAttributes(uint32_t index)
{
    bound<DwordDword>(GetResultAttributes)(index);
    return FileAttribute();
}

uint32_t Everything::getResultRunCount(uint32_t index)
{
    return bound<DwordDword>(GetResultRunCount)(index);
}
