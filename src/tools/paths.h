#pragma once

#include <QString>

// Where the program's files are. Set once at start-up from the working directory (not the
// executable's folder); read everywhere else.
struct ProgramPaths {
    QString workDir;
    QString readmeFile;
    QString databaseDir;
    QString databaseFile;
};

// Sets the paths from the current working directory, or from the given one.
void findPath();
void findPath(const QString& workDir);

const ProgramPaths& programPaths();

// Joins path parts with the system's separator ("\" on Windows).
QString joinPath(std::initializer_list<QString> parts);
