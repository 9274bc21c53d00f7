#pragma once

#include <functional>

class QMainWindow;

// The program's whole start-up and run, from before the application object to the end of its event
// loop; main() is this alone. The start-up benchmark runs it too, so that it measures exactly what the
// program does: `started` is called with the main window once the window is made and shown, just
// before the event loop begins.
int runProgram(const std::function<void(QMainWindow*)>& started = {});
