#pragma once

#include "tools/platform/platform.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <mutex>

// A log file kept small: when it reaches maxBytes it becomes NAME.1 (the one before that NAME.2, the
// oldest goes) and a new one begins, so at most keptFiles files of about maxBytes each are kept.
class LogFile {
public:
    static constexpr qint64 maxBytes = 1024 * 1024;
    static constexpr int keptFiles = 3;

    explicit LogFile(QString path);

    // Appends one line (a line break is added); safe from any thread.
    void write(const QByteArray& line);

    const QString& path() const { return m_path; }

private:
    void rotate();

    QString m_path;
    QFile m_file;
    std::mutex m_mutex;
};

// Where the program keeps its log: $XDG_STATE_HOME/varnek (by default ~/.local/state/varnek) on
// Linux, the working directory's log folder on Windows.
QString logDirectory(Os os, const QString& workDir);

// From now on every diagnostic (qDebug, qCWarning, ...) goes to standard error as before and also to
// varnek.log in the folder (made when missing, owner-only). False when the file cannot be opened;
// standard error then gets them alone.
bool installProgramLog(const QString& directory);
// Back to standard error alone.
void removeProgramLog();
