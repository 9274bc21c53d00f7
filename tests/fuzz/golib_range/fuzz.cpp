// The native library's range entries: MakeIpTable lists exactly the addresses of a valid range and
// gives "[]" for anything else; IpCompare says "true" exactly when the first address is greater.

#include "common/fuzzsupport.h"
#include "golib.h"
#include "iprange.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // What crosses the C interface ends at the first NUL.
    const std::string a = input.ConsumeRandomLengthString(24).c_str();
    const std::string b = input.ConsumeRemainingBytesAsString().c_str();
    const auto start = parseIpv4(a);
    const auto end = parseIpv4(b);

    const std::string table = MakeIpTable(a.c_str(), b.c_str());
    FUZZ_ASSERT(table.size() >= 2 && table.front() == '[' && table.back() == ']');
    if (start && end && *start <= *end && *end - *start < GOLIB_MAX_RANGE) {
        FUZZ_ASSERT(std::size_t(std::count(table.begin(), table.end(), ',')) == *end - *start);
        FUZZ_ASSERT(table.compare(1, formatIpv4(*start).size(), formatIpv4(*start)) == 0);
        FUZZ_ASSERT(table.compare(
                        table.size() - 1 - formatIpv4(*end).size(), formatIpv4(*end).size(), formatIpv4(*end))
            == 0);
    } else {
        FUZZ_ASSERT(table == "[]");
    }

    const std::string greater = IpCompare(a.c_str(), b.c_str());
    FUZZ_ASSERT(greater == (start && end && *start > *end ? "true" : "false"));
    return 0;
}
