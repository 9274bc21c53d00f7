// The command-line splitter: any line splits without a crash, and joining its words gives a line that
// splits back into exactly those words.

#include "common/fuzzsupport.h"
#include "tools/shell/command.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList words = splitCommandLine(line);
    FUZZ_ASSERT(splitCommandLine(joinCommandLine(words)) == words);
    return 0;
}
