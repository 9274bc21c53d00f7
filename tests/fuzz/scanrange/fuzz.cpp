// The scanner's range inputs: two typed texts through the program's own address check and the native
// library's compare and expansion. A range the scan would start gives, once cleaned, distinct
// addresses in ascending order that the address check accepts, from the start's address to the
// end's, or nothing at all.

#include "common/fuzzsupport.h"
#include "golib.h"
#include "iprange.h"
#include "tools/ipcheck.h"
#include "tools/scanlists.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QSet>
#include <QString>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // What crosses the C interface ends at the first NUL.
    const std::string a = input.ConsumeRandomLengthString(24).c_str();
    const std::string b = input.ConsumeRemainingBytesAsString().c_str();
    const QString start = QString::fromUtf8(a.c_str());
    const QString end = QString::fromUtf8(b.c_str());

    // The range mode of the scanner's start.
    if (end.isEmpty() || !isIPv4Address(start) || start == end) {
        return 0;
    }
    // Every address the program's check accepts, the library reads.
    const auto first = parseIpv4(a);
    FUZZ_ASSERT(first.has_value());
    if (std::string(IpCompare(a.c_str(), b.c_str())) == "true") {
        return 0;
    }
    const QStringList addresses = cleanIpTable(QString::fromUtf8(MakeIpTable(a.c_str(), b.c_str())));
    FUZZ_ASSERT(addresses.size() <= GOLIB_MAX_RANGE);
    if (addresses.isEmpty()) {
        return 0;
    }
    const auto last = parseIpv4(b);
    FUZZ_ASSERT(last.has_value() && *last >= *first);
    FUZZ_ASSERT(std::uint64_t(addresses.size()) == std::uint64_t(*last) - *first + 1);
    QSet<QString> seen;
    std::uint32_t expected = *first;
    for (const QString& address : addresses) {
        FUZZ_ASSERT(isIPv4Address(address));
        FUZZ_ASSERT(!seen.contains(address));
        seen.insert(address);
        FUZZ_ASSERT(parseIpv4(address.toStdString()) == expected);
        ++expected;
    }
    return 0;
}
