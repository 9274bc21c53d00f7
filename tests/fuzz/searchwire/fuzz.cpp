// Both ends of the search engine's socket: the client library's reader of a reply, and the engine's
// reader of a query request. A reply, however wrong, is refused or read into a list whose counts
// agree with what the library hands out, whose texts all end in a zero unit, and whose full path
// fits any buffer it is copied into; a request that reads back is written again byte for byte.
//
// Input: one byte choosing the side (even: a reply, odd: a request), then the message without its
// length in front.

#include "common/fuzzsupport.h"

// The library's reader lives in its own translation unit's unnamed namespace: it is compiled in
// whole here to be reached.
#include "library.cpp"

#include <string>
#include <string_view>

namespace {

size_t unitsTo(const EVT_WCHAR* text)
{
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

void checkReply(std::string_view message)
{
    State& s = state();
    clearResults(s);
    s.lastError = EVT_OK;
    bool ok = false;
    try {
        ok = parseReply(message, s);
    } catch (const std::bad_alloc&) {
        // The library turns this into its memory error; the reader itself must not run out on a
        // reply of this size, so it is a finding here.
        FUZZ_ASSERT(false);
    }
    if (!ok) {
        return;
    }
    if (s.lastError != EVT_OK) {
        FUZZ_ASSERT(s.results.empty());
        return;
    }
    FUZZ_ASSERT(uint64_t(s.numFiles) + s.numFolders == s.results.size());
    const EVT_DWORD count = Everything_GetNumResults();
    FUZZ_ASSERT(count == s.results.size());
    for (EVT_DWORD i = 0; i <= count; ++i) {
        for (auto get :
            { Everything_GetResultFileNameW, Everything_GetResultPathW, Everything_GetResultExtensionW,
                Everything_GetResultHighlightedFileNameW, Everything_GetResultHighlightedPathW,
                Everything_GetResultHighlightedFullPathAndFileNameW }) {
            if (const EVT_WCHAR* text = get(i)) {
                FUZZ_ASSERT(i < count);
                unitsTo(text);
            }
        }
        EVT_WCHAR small[4] = { 1, 1, 1, 1 };
        const EVT_DWORD copied = Everything_GetResultFullPathNameW(i, small, 3);
        FUZZ_ASSERT(copied <= 2 && small[copied] == 0 && small[3] == 1);
        const EVT_DWORD needed = Everything_GetResultFullPathNameW(i, nullptr, 0);
        FUZZ_ASSERT(i < count || needed == 0);
        Everything_IsFileResult(i);
        Everything_GetResultAttributes(i);
    }
    clearResults(s);
}

void checkRequest(std::string_view message)
{
    Reader r(message);
    const uint32_t magic = r.u32();
    const uint32_t op = r.u32();
    QueryRequest request;
    if (!r.ok() || magic != protocolMagic || op != uint32_t(Op::query) || !readQuery(r, request)) {
        return;
    }
    Writer w;
    writeQuery(w, request);
    FUZZ_ASSERT(message.substr(0, w.bytes().size()) == w.bytes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view message(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        checkReply(message);
    } else {
        checkRequest(message);
    }
    return 0;
}
