#pragma once

// What the readers of other programs' saved logins hand over: the logins themselves, never a password,
// and what could not be taken, each named for the user.

#include <QList>
#include <QString>
#include <QStringList>

struct ImportedLogin {
    QString name;
    QString protocol; // "SSH" or "TELNET"
    QString host;
    QString port; // always given: the source's, or the protocol's default
    QString user;
};

struct LoginImport {
    QList<ImportedLogin> logins;
    // One line per entry or file that was left out, and why.
    QStringList problems;
};

// More entries than this in one source are not imported at all: no one keeps that many logins, and a
// list that long is a broken or hostile file.
inline constexpr int maxImportEntries = 10000;

// Whether two logins reach the same account: protocol and host without regard to case, the port with
// the protocol's default filled in, the user exactly.
QString loginIdentity(const QString& protocol, const QString& host, const QString& port, const QString& user);

// A port as a login takes it: a whole number from 1 to 65535.
bool isImportablePort(const QString& port);

// The text the import dialog shows: how many were added and how many were there already, then the
// entries that could not be taken (the first few of them when there are many).
QString importReport(int added, int skipped, const QStringList& problems);
