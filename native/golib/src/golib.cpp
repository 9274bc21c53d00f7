// The library's C entries. Each keeps its result in a buffer of its own per thread, reused at the next
// call, so results need no freeing and memory stays bounded however long the program runs.

#include "golib.h"

#include "cardtext.h"
#include "cipher.h"
#include "iprange.h"

#include <string>

namespace {

const char* errorResult(std::string& buffer, const std::string& reason)
{
    buffer.assign(1, char(GOLIB_ERROR_MARK));
    buffer += reason;
    return buffer.c_str();
}

// Answers when even building a result ran out of memory.
constexpr const char* outOfMemoryCards
    = "[map[idx:, cardname:, description:, status:, ipaddress:, mask:, gateway:, "
      "dns1:, dns2:, dncpEable:, errstr:out of memory,]]";
constexpr const char outOfMemoryError[] = "\xFFout of memory";

} // namespace

extern "C" {

NetCardInfoResult GetNetCardInfo(void)
{
    thread_local std::string result;
    try {
        std::string error;
        const std::vector<CardInfo> cards = readCards(error);
        result = formatCardList(cards, error);
        return { result.c_str() };
    } catch (...) {
        return { outOfMemoryCards };
    }
}

const char* MakeIpTable(const char* start, const char* end)
{
    thread_local std::string result;
    if (start == nullptr || end == nullptr)
        return "[]";
    try {
        result = makeIpTable(start, end, GOLIB_MAX_RANGE);
        return result.c_str();
    } catch (...) {
        return "[]";
    }
}

const char* IpCompare(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && ipGreater(a, b) ? "true" : "false";
}

const char* AesEncryptCBC(const char* plain)
{
    thread_local std::string result;
    try {
        std::string error;
        if (plain == nullptr)
            return errorResult(result, "no password given");
        if (auto cipher = encryptText(plain, error))
            result = std::move(*cipher);
        else
            return errorResult(result, error);
        return result.c_str();
    } catch (...) {
        return outOfMemoryError;
    }
}

const char* AesDecryptCBC(const char* cipher)
{
    thread_local std::string result;
    try {
        std::string error;
        if (cipher == nullptr)
            return errorResult(result, "no cipher text given");
        if (auto plain = decryptText(cipher, error))
            result = std::move(*plain);
        else
            return errorResult(result, error);
        return result.c_str();
    } catch (...) {
        return outOfMemoryError;
    }
}

} // extern "C"
