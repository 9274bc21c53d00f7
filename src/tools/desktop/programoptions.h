#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line: --help and --version, and Qt's own options, which the application
// object takes out of the list itself. Anything else is refused, so that a typing error never opens a
// second window.
struct CommandLineAnswer {
    // Set when the program ends here, with this exit code, without opening a window.
    std::optional<int> exitCode;
    QString out; // for standard output
    QString err; // for standard error
};

// Before the application object: answers --help and --version, which need no display, and leaves
// everything else (Qt's options among it) for later.
CommandLineAnswer answerInfoOptions(const QStringList& arguments);

// After the application object has removed Qt's options: refuses what is left beyond the program's
// own options.
CommandLineAnswer checkRemainingArguments(const QStringList& arguments);

// "Varnek 0.37".
QString versionText();
// The short usage text of --help, in Chinese.
QString usageText();
