#pragma once

// The command gate of the command bar and the file search page's field: a text that begins with one of
// the command words goes to the command bar's runner; an empty text does nothing; any other text is
// the caller's own (the bar opens the search page with it, the page searches for it).

#include "tools/context.h"

#include <QString>

#include <functional>

// The lower case of the text begins with "term ", "serial ", "ipset ", "cmd ", "qs " or "start ".
bool isBarCommand(const QString& text);

// Runs one command text in place of the command bar's searchBarRun (none: searchBarRun itself).
using BarCommandRunner = std::function<void(const Context& context, const QString& text)>;
void setBarCommandRunner(BarCommandRunner runner);

void commandGate(
    const Context& context, const QString& text, const std::function<void(const QString&)>& plainText);
