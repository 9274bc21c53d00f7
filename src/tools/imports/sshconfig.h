#pragma once

// OpenSSH's client configuration (~/.ssh/config) as saved logins: every Host alias without wildcards
// becomes an SSH login named after it, with its HostName (else the alias), Port (else 22) and User.
// Include is followed; patterns, negations and Match blocks, and the lines before the first Host, are
// left out. The first value a host gets wins, as in ssh.

#include "tools/imports/logins.h"

#include <QByteArray>

#include <functional>
#include <optional>

// How the reader reaches files: the program's own read the disk, tests and the fuzz target hand in
// their own.
struct SshConfigFiles {
    // A file's bytes, or none when it cannot be read.
    std::function<std::optional<QByteArray>(const QString& path)> read;
    // The existing files an Include pattern names, in order.
    std::function<QStringList(const QString& pattern)> glob;

    static SshConfigFiles disk();
};

// A configuration file larger than this is not read.
inline constexpr qsizetype maxSshConfigBytes = 4 * 1024 * 1024;

// Reads the configuration at `path`; relative Include paths are taken from `sshDir` and "~" is `home`.
LoginImport readSshConfig(const QString& path, const QString& sshDir, const QString& home,
    const SshConfigFiles& files = SshConfigFiles::disk());
