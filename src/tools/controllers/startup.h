#pragma once

#include "tools/context.h"

// The program's start, made by the main page before its first build: the paths from the working
// directory, the database check, the one ConfigController with the load of its record, every other
// long-lived controller, and the version check. Nothing started here is awaited, so no panel depends
// on another having been built first.
void startProgram(Context context);

// Creates and registers the long-lived controllers that no start-up call makes itself; the registry
// keeps any instance that is there already.
void registerControllers();

// The program's end, before the application object goes: the database work queued so far finishes,
// the database closes, and every controller is let go.
void stopProgram();
