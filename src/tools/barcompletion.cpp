#include "tools/barcompletion.h"

#include <QSet>

QStringList barCompletions(const QString& typed, const CompletionSources& sources, int limit)
{
    QStringList offers;
    if (typed.isEmpty()) {
        return offers;
    }
    QSet<QString> seen { typed };
    auto offer = [&](const QString& candidate, qsizetype argumentAt) {
        if (offers.size() >= limit || seen.contains(candidate)) {
            return;
        }
        if (candidate.startsWith(typed, Qt::CaseInsensitive)
            || (argumentAt > 0
                && QStringView(candidate).sliced(argumentAt).startsWith(typed, Qt::CaseInsensitive))) {
            seen.insert(candidate);
            offers << candidate;
        }
    };
    for (const QString& line : sources.history) {
        offer(line, line.indexOf(u' ') + 1);
    }
    const struct {
        const char* word;
        const QStringList& names;
    } commands[]
        = { { "qs ", sources.quickCommands }, { "ipset ", sources.favourites }, { "term ", sources.logins } };
    for (const auto& command : commands) {
        const QString word = QLatin1String(command.word);
        for (const QString& name : command.names) {
            if (!name.isEmpty()) {
                offer(word + name, word.size());
            }
        }
    }
    return offers;
}
