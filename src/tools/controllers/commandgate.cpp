#include "tools/controllers/commandgate.h"

#include "tools/controllers/searchbar.h"

namespace {

BarCommandRunner& runner()
{
    static BarCommandRunner installed;
    return installed;
}

} // namespace

bool isBarCommand(const QString& text)
{
    static const char* const words[] = { "term ", "serial ", "ipset ", "cmd ", "qs ", "start " };
    const QString lower = text.toLower();
    for (const char* word : words) {
        if (lower.startsWith(QLatin1String(word))) {
            return true;
        }
    }
    return false;
}

void setBarCommandRunner(BarCommandRunner installed)
{
    runner() = std::move(installed);
}

void commandGate(
    const Context& context, const QString& text, const std::function<void(const QString&)>& plainText)
{
    if (isBarCommand(text)) {
        if (runner()) {
            runner()(context, text);
        } else {
            searchBarRun(context, text);
        }
    } else if (!text.isEmpty()) {
        plainText(text);
    }
}
