#pragma once

// What a command-bar text asks for, decided from the text alone: the words and prefixes of the bar's
// commands. Looking up entries, favourites and logins, and starting anything, is searchBarRun's.

#include <QString>
#include <QStringList>

#include <optional>

struct BarCommand {
    enum class Kind {
        None, // no command word in lower or upper case: nothing happens
        Message, // the text is wrong: `message` goes to the error dialog
        QuickLaunch, // qs: values = { quick command }
        Open, // cmd start: values = { path, arguments }
        PortTest, // cmd tcpping: values = { host, port }
        CommandWindow, // cmd: values = { program, arguments... }
        Dhcp, // ipset dhcp
        Favourite, // ipset: values = { name or address }
        Login, // term: values = { quick command }
        Serial, // serial: values = { port, baud rate }
        Client, // start: `client` is the keyword in lower case; values = { host, port, user, password }
    };
    Kind kind = Kind::None;
    QString client;
    QStringList values;
    QString message;
};

// The text split at every single blank: two blanks in a row give an empty word, which counts.
QStringList barWords(const QString& text);
// The text less the command word in lower case with its blank, then less its upper case with its blank.
QString removeCommandWord(QString text, const QString& word);

BarCommand parseBarCommand(const QString& text);

// What the history keeps of a command run: the text as typed, except that a "start" line keeps no
// password: the words after the user name go. None for an empty text.
std::optional<QString> barHistoryLine(const QString& text);
