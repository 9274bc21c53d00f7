#include "tools/desktop/logfile.h"

#include "tools/desktop/logcategories.h"
#include "tools/platform/native.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

LogFile::LogFile(QString path)
    : m_path(std::move(path))
    , m_file(m_path)
{
}

void LogFile::write(const QByteArray& line)
{
    std::lock_guard lock(m_mutex);
    // Rotated before a line that would pass the limit (also one left by an earlier run), so a file
    // never grows beyond it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_file.isOpen()) {
            // Another start of the program appends to the same file while it hands over.
            if (!native::openForAppending(m_file, m_path)) {
                return;
            }
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        }
        if (m_file.size() == 0 || m_file.size() + line.size() + 1 <= maxBytes) {
            break;
        }
        rotate();
    }
    m_file.write(line);
    m_file.write("\n", 1);
    m_file.flush();
}

void LogFile::rotate()
{
    m_file.close();
    auto numbered = [this](int n) { return n == 0 ? m_path : m_path + u'.' + QString::number(n); };
    QFile::remove(numbered(keptFiles - 1));
    for (int n = keptFiles - 2; n >= 0; --n) {
        QFile::rename(numbered(n), numbered(n + 1));
    }
}

QString logDirectory(Os os, const QString& workDir)
{
    switch (os) {
    case Os::Windows:
        return QDir(workDir).filePath(QStringLiteral("log"));
    case Os::Linux: {
        // A relative XDG path is ignored, as the base directory rules say.
        QString state = qEnvironmentVariable("XDG_STATE_HOME");
        if (!QDir::isAbsolutePath(state)) {
            state = QDir::home().filePath(QStringLiteral(".local/state"));
        }
        return QDir(state).filePath(QStringLiteral("varnek"));
    }
    }
    return {};
}

namespace {

std::mutex& programLogMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::unique_ptr<LogFile>& programLog()
{
    // Never destroyed: threads still running at exit may log.
    static auto* log = new std::unique_ptr<LogFile>;
    return *log;
}

const char* typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

void toLogAndStderr(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString shown = qFormatLogMessage(type, context, message);
    std::fputs(shown.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::lock_guard lock(programLogMutex());
    if (const std::unique_ptr<LogFile>& log = programLog()) {
        // In UTC: local time would load the time zone data at the first line, in the middle of start-up.
        log->write(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + ' ' + typeName(type)
            + ' ' + (context.category ? context.category : "default") + ": " + message.toUtf8());
    }
}

} // namespace

bool installProgramLog(const QString& directory)
{
    if (!QDir().mkpath(directory)) {
        qCWarning(lcStartup, "cannot make the log folder %s", qPrintable(directory));
        return false;
    }
    QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto log = std::make_unique<LogFile>(QDir(directory).filePath(QStringLiteral("varnek.log")));
    QFile probe(log->path());
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcStartup, "cannot write the log file %s", qPrintable(log->path()));
        return false;
    }
    probe.close();
    {
        std::lock_guard lock(programLogMutex());
        programLog() = std::move(log);
    }
    qInstallMessageHandler(toLogAndStderr);
    return true;
}

void removeProgramLog()
{
    qInstallMessageHandler(nullptr);
    std::lock_guard lock(programLogMutex());
    programLog().reset();
}
