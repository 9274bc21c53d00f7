// The version document reader: any answer body is read without a crash, and what it gives follows the
// document's order (a later value only after every earlier one).

#include "common/fuzzsupport.h"
#include "tools/versiondocument.h"

#include <QByteArray>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VersionDocument read
        = readVersionDocument(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    FUZZ_ASSERT(!read.description || read.version);
    FUZZ_ASSERT(!read.upgradeUrl1 || read.description);
    FUZZ_ASSERT(!read.upgradeUrl2 || read.upgradeUrl1);
    FUZZ_ASSERT(!read.version || std::isfinite(*read.version));
    return 0;
}
