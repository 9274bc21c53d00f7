#pragma once

// Where the program's Windows and Linux forms part.
//
// Everything that differs between the two systems is a function of an `Os` value, written once here
// (or next to its feature) with a branch for each value. The program passes `hostOs`; tests ask for
// either value, so the Windows forms are built and checked on Linux too. Only the few calls into an
// operating system's own API are compiled per system, and they live in native.cpp alone.
//
// Adding a form: write `Thing thingFor(..., Os os)` with a `switch (os)` over both values (no default,
// so a new value is a compile error), call it with `hostOs` from the feature, and test both values.
// Command forms (ping/tracert and iputils ping/traceroute, "cmd /c start" and xdg-open, cmdkey/mstsc,
// the clients) return a `Command` (tools/shell/process.h) that the process layer runs unchanged.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

enum class Os { Windows, Linux };

#ifdef Q_OS_WIN
inline constexpr Os hostOs = Os::Windows;
#else
inline constexpr Os hostOs = Os::Linux;
#endif

// Whether a program name is a path (and is therefore not looked up along PATH): one holding a path
// separator, which on Windows is also a backslash or a drive colon.
bool isPathName(const QString& name, Os os);

// What a QProcess is given for a program and its arguments. On Windows the arguments go as one native
// argument text that we quote ourselves (windowsArguments), because the child's C runtime undoes
// exactly that quoting; elsewhere they go as a list and reach the program unchanged.
struct ProcessArguments {
    QStringList arguments;
    QString nativeArguments;
};
ProcessArguments processArgumentsFor(const QStringList& arguments, Os os);

// One argument as it stands in a Windows command line: an argument that is empty or holds white space,
// a double quote or one of cmd's operators (& | < > ^ ( )) is put in double quotes, with the escaping the
// MSVC runtime undoes (backslashes before a quote doubled, an embedded quote as \"); any other argument is
// left as it is.
QString windowsArgument(const QString& argument);
// The arguments part of a Windows command line: each as windowsArgument gives it, one blank between.
QString windowsArguments(const QStringList& arguments);
// The whole command line CreateProcess gets: the program (in double quotes when it holds a blank), a
// blank and windowsArguments.
QString windowsCommandLine(const QString& program, const QStringList& arguments);

// The code page console programs write in: the OEM code page on Windows (936, GBK, on a Chinese
// Windows, which is also what a Windows form assumes on another host); 0 for Linux, whose programs
// write in the locale's encoding.
unsigned consoleCodePage(Os os);

// Decodes a console program's whole output in the system's console encoding.
QString decodeConsoleOutput(QByteArrayView bytes, Os os = hostOs);
