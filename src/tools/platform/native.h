#pragma once

// The calls into one operating system's own API, each compiled for the host only (native.cpp).
// Everything else chooses its form through an Os value (platform.h).

#include <QByteArrayView>
#include <QString>

class QFile;
class QProcess;

namespace native {

// The Windows OEM code page of this machine; 936 (GBK) on any other host.
unsigned oemCodePage();

// Decodes bytes that end on a character boundary in a Windows code page, without keeping any state
// between calls: MultiByteToWideChar on Windows, ICU with its state cleared elsewhere
// (which knows 936 only and reads any other code page as Latin-1). A character split
// across two calls comes out wrong, so streams keep their split characters themselves (GbkDecoder).
QString decodeCodePage(QByteArrayView bytes, unsigned codePage);

// Hands a QProcess its native argument text (Windows only; ignored elsewhere).
void setNativeArguments(QProcess& process, const QString& arguments);

// Ends the process with this id: TerminateProcess on Windows; SIGTERM and, after a grace on the
// caller's event loop, SIGKILL elsewhere. True when the request reached the process.
bool endProcess(qint64 pid);

// Opens a document or web address with its registered handler (ShellExecute's "open" on Windows); true
// when the handler took it. Windows only: elsewhere it opens nothing and says false.
bool shellOpen(const QString& target);

// Loads the system's font configuration (fontconfig's FcInit; nothing on Windows, whose fonts need no
// set-up). Safe on any thread; the toolkit's font set-up finds it loaded and skips that work.
void loadFontConfiguration();

// Lets the process hold as many open files as the system allows it (raises the soft limit on open
// descriptors to the hard one; nothing on Windows, where sockets are not bound by such a limit).
// Returns the limit in force afterwards, or 0 where there is none to tell.
quint64 raiseOpenFileLimit();

// Opens file on path (made when missing) so that each write lands whole at its end, also while other
// processes append to it: O_APPEND elsewhere (QIODevice::Append), a handle with the right to append
// alone on Windows, where Qt's Append only starts at the end and a second writer overwrites the first.
// Others may read, write and rename it meanwhile (the log is rotated by whichever process fills it).
bool openForAppending(QFile& file, const QString& path);

// What main returns once the program has closed everything of its own (its window, database, log and
// instance lock): the exit code, after standard output and error are flushed. On Windows the process
// ends here and now (TerminateProcess on itself): the MinGW runtime's exit runs Qt's thread-local
// destructors after Qt6Core is unloaded, and one of them can wait on a lock forever, so that a program
// whose window has closed would stay behind (and take the next start's hand-over). Elsewhere it
// returns the code and the process exits as usual.
int finishProcess(int exitCode);

// The user this process runs as (getuid; 0 on Windows, where files have no owner number).
uint userId();

} // namespace native
