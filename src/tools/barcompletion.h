#pragma once

// What the command bar offers while the user types: lines run before, and the commands that start a
// quick-launch entry, apply IP favourites and start saved logins by their names.

#include <QStringList>

struct CompletionSources {
    QStringList history; // newest first
    QStringList quickCommands; // quick-launch entries' quick commands ("qs ...")
    QStringList favourites; // IP favourites' names, or their addresses when unnamed ("ipset ...")
    QStringList logins; // saved logins' quick commands ("term ...")
};

// The offers for the typed text, in the order history, "qs", "ipset", "term", each once: those that
// begin with the text, or whose part after the command word does, without regard to case. Not the
// text itself; nothing for an empty text. At most `limit`.
QStringList barCompletions(const QString& typed, const CompletionSources& sources, int limit = 50);
