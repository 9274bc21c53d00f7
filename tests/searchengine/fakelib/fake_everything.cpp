// A stand-in for the search engine's SDK library with results a test chooses: it records each call
// with its arguments, and its size and date functions fail with a chosen error number. Built twice,
// once without Everything_GetResultSize (FAKE_WITHOUT_SIZE), for a library that lacks a function.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Fake {
    std::string log;
    uint32_t results = 0;
    uint32_t grantedFlags = 0;
    int failSizeWith = -1; // -1: the size and date reads succeed
    uint32_t lastError = 0;
    uint64_t fileTime = 116444736000000019ull;
    int64_t size = 1048576;
    std::u16string name = u"a.txt";
    std::u16string longPath;
    uint32_t claimedLength = 0; // what a length query answers; 0: the path's own length
};

Fake& fake()
{
    static Fake f;
    return f;
}

void record(const std::string& entry)
{
    fake().log += entry + "\n";
}

std::string units(const char16_t* text)
{
    if (!text) {
        return "null";
    }
    std::string out;
    size_t i = 0;
    for (; text[i] != 0; ++i) {
        out += text[i] < 0x80 ? std::string(1, char(text[i])) : "\\u" + std::to_string(unsigned(text[i]));
    }
    return out + "|" + std::to_string(i + 1) + " units";
}

bool failing(const char* call, uint32_t index)
{
    record(std::string(call) + "(" + std::to_string(index) + ")");
    if (fake().failSizeWith >= 0) {
        fake().lastError = uint32_t(fake().failSizeWith);
        return true;
    }
    return false;
}

} // namespace

// Test controls.
FAKE_EXPORT void Fake_Reset(uint32_t results, uint32_t grantedFlags, int failSizeWith)
{
    fake() = Fake();
    fake().results = results;
    fake().grantedFlags = grantedFlags;
    fake().failSizeWith = failSizeWith;
}
FAKE_EXPORT const char* Fake_Log()
{
    return fake().log.c_str();
}
FAKE_EXPORT void Fake_SetLongPath(uint32_t units, uint32_t claimedLength)
{
    fake().longPath.assign(units, u'x');
    fake().claimedLength = claimedLength;
}

FAKE_EXPORT void Everything_SetSearchW(const char16_t* s)
{
    record("SetSearchW " + units(s));
}
FAKE_EXPORT void Everything_SetMatchCase(int32_t b)
{
    record("SetMatchCase " + std::to_string(b));
}
FAKE_EXPORT void Everything_SetMatchWholeWord(int32_t b)
{
    record("SetMatchWholeWord " + std::to_string(b));
}
FAKE_EXPORT void Everything_SetMatchPath(int32_t b)
{
    record("SetMatchPath " + std::to_string(b));
}
FAKE_EXPORT void Everything_SetRegex(int32_t b)
{
    record("SetRegex " + std::to_string(b));
}
FAKE_EXPORT void Everything_SetMax(uint32_t v)
{
    record("SetMax " + std::to_string(v));
}
FAKE_EXPORT void Everything_SetOffset(uint32_t v)
{
    record("SetOffset " + std::to_string(v));
}
FAKE_EXPORT void Everything_SetSort(uint32_t v)
{
    record("SetSort " + std::to_string(v));
}
FAKE_EXPORT void Everything_SetRequestFlags(uint32_t v)
{
    record("SetRequestFlags " + std::to_string(v));
}
FAKE_EXPORT int32_t Everything_QueryW(int32_t wait)
{
    record("QueryW " + std::to_string(wait));
    return 1;
}
FAKE_EXPORT uint32_t Everything_GetNumFileResults()
{
    return record("GetNumFileResults"), fake().results;
}
FAKE_EXPORT uint32_t Everything_GetNumFolderResults()
{
    return record("GetNumFolderResults"), 0;
}
FAKE_EXPORT uint32_t Everything_GetNumResults()
{
    return record("GetNumResults"), fake().results;
}
FAKE_EXPORT uint32_t Everything_GetTotFileResults()
{
    return record("GetTotFileResults"), fake().results;
}
FAKE_EXPORT uint32_t Everything_GetTotFolderResults()
{
    return record("GetTotFolderResults"), 0;
}
FAKE_EXPORT uint32_t Everything_GetTotResults()
{
    return record("GetTotResults"), fake().results;
}
FAKE_EXPORT uint32_t Everything_GetResultListRequestFlags()
{
    return record("GetResultListRequestFlags"), fake().grantedFlags;
}
FAKE_EXPORT uint32_t Everything_GetResultListSort()
{
    return record("GetResultListSort"), 1;
}
FAKE_EXPORT uint32_t Everything_GetLastError()
{
    return record("GetLastError"), fake().lastError;
}
// 2 is "true" to C but not the value 1 the client takes as true.
FAKE_EXPORT int32_t Everything_IsFileResult(uint32_t i)
{
    return record("IsFileResult " + std::to_string(i)), 0;
}
FAKE_EXPORT int32_t Everything_IsFolderResult(uint32_t i)
{
    return record("IsFolderResult " + std::to_string(i)), 2;
}
FAKE_EXPORT int32_t Everything_IsVolumeResult(uint32_t i)
{
    return record("IsVolumeResult " + std::to_string(i)), 1;
}

FAKE_EXPORT const char16_t* Everything_GetResultFileNameW(uint32_t i)
{
    record("GetResultFileNameW " + std::to_string(i));
    return fake().name.c_str();
}
FAKE_EXPORT const char16_t* Everything_GetResultPathW(uint32_t i)
{
    record("GetResultPathW " + std::to_string(i));
    return u"C:\\Tools";
}
FAKE_EXPORT const char16_t* Everything_GetResultExtensionW(uint32_t i)
{
    record("GetResultExtensionW " + std::to_string(i));
    return nullptr;
}
FAKE_EXPORT const char16_t* Everything_GetResultFileListFileNameW(uint32_t i)
{
    record("GetResultFileListFileNameW " + std::to_string(i));
    return u"";
}
FAKE_EXPORT const char16_t* Everything_GetResultHighlightedFileNameW(uint32_t i)
{
    record("GetResultHighlightedFileNameW " + std::to_string(i));
    return u"*a*.txt";
}
FAKE_EXPORT const char16_t* Everything_GetResultHighlightedPathW(uint32_t i)
{
    record("GetResultHighlightedPathW " + std::to_string(i));
    return u"C:\\Tools";
}
FAKE_EXPORT const char16_t* Everything_GetResultHighlightedFullPathAndFileNameW(uint32_t i)
{
    record("GetResultHighlightedFullPathAndFileNameW " + std::to_string(i));
    return u"C:\\Tools\\*a*.txt";
}
FAKE_EXPORT uint32_t Everything_GetResultFullPathNameW(uint32_t i, char16_t* buffer, uint32_t size)
{
    record("GetResultFullPathNameW " + std::to_string(i) + " size " + std::to_string(size));
    std::u16string path = fake().longPath.empty() ? std::u16string(u"C:\\Tools\\a.txt") : fake().longPath;
    // Without a buffer: the length the path needs, as the SDK's library answers (or what the test says).
    if (!buffer) {
        return fake().claimedLength ? fake().claimedLength : uint32_t(path.size());
    }
    // Writes the whole buffer it was told of, as a library that fills it to the end does.
    size_t copied = std::min<size_t>(path.size(), size);
    std::memcpy(buffer, path.data(), copied * 2);
    if (copied < size) {
        buffer[copied] = 0;
    }
    return uint32_t(copied);
}

#ifndef FAKE_WITHOUT_SIZE
FAKE_EXPORT int32_t Everything_GetResultSize(uint32_t i, int64_t* size)
{
    if (failing("GetResultSize", i)) {
        return 0;
    }
    *size = fake().size;
    return 1;
}
#endif

namespace {
int32_t fileTime(const char* call, uint32_t i, void* out)
{
    if (failing(call, i)) {
        return 0;
    }
    std::memcpy(out, &fake().fileTime, 8);
    return 1;
}
} // namespace

FAKE_EXPORT int32_t Everything_GetResultDateCreated(uint32_t i, void* t)
{
    return fileTime("GetResultDateCreated", i, t);
}
FAKE_EXPORT int32_t Everything_GetResultDateModified(uint32_t i, void* t)
{
    return fileTime("GetResultDateModified", i, t);
}
FAKE_EXPORT int32_t Everything_GetResultDateAccessed(uint32_t i, void* t)
{
    return fileTime("GetResultDateAccessed", i, t);
}
FAKE_EXPORT int32_t Everything_GetResultDateRun(uint32_t i, void* t)
{
    return fileTime("GetResultDateRun", i, t);
}
FAKE_EXPORT int32_t Everything_GetResultDateRecentlyChanged(uint32_t i, void* t)
{
    return fileTime("GetResultDateRecentlyChanged", i, t);
}
FAKE_EXPORT uint32_t Everything_GetResultAttributes(uint32_t i)
{
    return record("GetResultAttributes " + std::to_string(i)), 0x20;
}
FAKE_EXPORT uint32_t Everything_GetResultRunCount(uint32_t i)
{
    return record("GetResultRunCount " + std::to_string(i)), 7;
}
