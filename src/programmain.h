#pragma once

#include <functional>

class QMainWindow;

// The program's whole start-up and run, from before the application object to the end of its event
// loop; main() is this alone. The start-up benchmark runs it too, so that it measures exactly what the
// program does: `started` is called with the main window once the window is made and shown, just
// before the event loop begins.
//
// The command line is read first: --help and --version answer without a window, anything that is
// neither one of them nor an option of Qt's own is refused, and a start while the program already
// runs for this user brings that program's window forward and ends.
int runProgram(int argc, char** argv, const std::function<void(QMainWindow*)>& started = {});
