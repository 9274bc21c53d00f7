#pragma once

#include "tools/platform/platform.h"

#include <QString>

// Where the Linux engine (varnek-searchd) may put its socket, in the order it tries them: the runtime
// folder the session names, /run/user/<uid>, and a folder of its own under /tmp. Each must be this
// user's alone.
struct EnginePlaces {
    QString runtime; // $XDG_RUNTIME_DIR; empty when it is not set
    QString userRun;
    QString fallback;

    static EnginePlaces fromEnvironment();
};

// Why the desktop search engine gave no answer, as one sentence for the search page: a runtime folder
// that is not this user's alone (naming it), an engine program missing beside the SDK library, or
// no answer at all.
QString engineProblemText(
    const QString& libraryPath, Os os, const EnginePlaces& places = EnginePlaces::fromEnvironment());
