#include "fakes.h"

#include "tools/launch/openurl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>

#ifndef VARNEK_FAKES_DIR
#define VARNEK_FAKES_DIR ""
#endif

namespace {

// "putty.exe" -> "PUTTY": the stand-ins' own rule for their variables.
QByteArray keyOf(const QString& program)
{
    QString name = program;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    QByteArray key = name.toUpper().toLatin1();
    for (char& c : key) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return key;
}

QByteArray variableName(const QString& program, const QString& name, int call)
{
    QByteArray variable = "FAKE_" + keyOf(program) + '_' + name.toLatin1();
    if (call > 0) {
        variable += '_' + QByteArray::number(call);
    }
    return variable;
}

} // namespace

FakePrograms::FakePrograms()
{
    const QByteArray path = qgetenv("PATH");
    setVariable("PATH",
        QDir::toNativeSeparators(directory()).toLocal8Bit() + QDir::listSeparator().toLatin1() + path);
    setVariable("FAKE_RECORD_FILE", QDir::toNativeSeparators(recordFile()).toLocal8Bit());
    // No test opens a real browser: the shell's open verb is the Windows form's handler.
    setShellOpener([this](const QString& address) { return shellOpen(address); });
}

FakePrograms::~FakePrograms()
{
    setShellOpener({});
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value()) {
            qputenv(it.key().constData(), *it.value());
        } else {
            qunsetenv(it.key().constData());
        }
    }
}

QString FakePrograms::directory()
{
#ifdef Q_OS_WIN
    // A Windows path with its drive, as the program's own lookups give paths (QDir leaves the build's
    // "/work/..." without one; the file system's own absolute name has it).
    return QDir::toNativeSeparators(QFileInfo(QStringLiteral(VARNEK_FAKES_DIR)).absoluteFilePath());
#else
    return QStringLiteral(VARNEK_FAKES_DIR);
#endif
}

QString FakePrograms::path(const QString& program)
{
#ifdef Q_OS_WIN
    // The Windows copies all end in .exe.
    const QString file = program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)
        ? program
        : program + QStringLiteral(".exe");
    return QDir::toNativeSeparators(QDir(directory()).filePath(file));
#endif
    return QDir(directory()).filePath(program);
}

QString FakePrograms::name(const QString& program)
{
#ifdef Q_OS_WIN
    return QFileInfo(path(program)).fileName();
#endif
    return program;
}

QString FakePrograms::urlOpener()
{
#ifdef Q_OS_WIN
    return QStringLiteral("ShellExecute");
#endif
    return QStringLiteral("xdg-open");
}

// The stand-in of the shell's open verb keeps the stand-in programs' protocol: one line in the record
// a call, the answer from FAKE_SHELLEXECUTE_EXIT (or its per-call form).
bool FakePrograms::shellOpen(const QString& address) const
{
    const QString program = QStringLiteral("ShellExecute");
    const qsizetype call = calls(program).size() + 1;
    QFile record(recordFile());
    if (record.open(QIODevice::Append)) {
        const QJsonObject line { { QStringLiteral("program"), program },
            { QStringLiteral("args"), QJsonArray { address } },
            { QStringLiteral("cwd"), QDir::toNativeSeparators(QDir::currentPath()) } };
        record.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
    const QByteArray perCall = variableName(program, QStringLiteral("EXIT"), int(call));
    const QByteArray exit = qEnvironmentVariableIsSet(perCall.constData())
        ? qgetenv(perCall.constData())
        : qgetenv(variableName(program, QStringLiteral("EXIT"), 0).constData());
    return exit.toInt() == 0;
}

bool FakePrograms::place(const QString& program, const QString& target)
{
#ifdef Q_OS_WIN
    // A link on Windows is a shortcut file, which no program start follows.
    return QFile::copy(path(program), target);
#else
    return QFile::link(path(program), target);
#endif
}

QString FakePrograms::recordFile() const
{
    return m_dir.filePath(QStringLiteral("calls.jsonl"));
}

void FakePrograms::setVariable(const QByteArray& name, const QByteArray& value)
{
    if (!m_saved.contains(name)) {
        m_saved.insert(name,
            qEnvironmentVariableIsSet(name.constData()) ? std::optional<QByteArray>(qgetenv(name.constData()))
                                                        : std::nullopt);
    }
    qputenv(name.constData(), value);
}

QString FakePrograms::writeFile(const QByteArray& bytes)
{
    const QString name = m_dir.filePath(QStringLiteral("data%1.bin").arg(++m_files));
    QFile file(name);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return name;
}

void FakePrograms::setSetting(const QString& program, const QString& name, const QString& value, int call)
{
    setVariable(variableName(program, name, call), value.toLocal8Bit());
}

void FakePrograms::setOutput(const QString& program, const QByteArray& bytes, int call)
{
    setSetting(program, QStringLiteral("OUTPUT_FILE"), QDir::toNativeSeparators(writeFile(bytes)), call);
}

void FakePrograms::setStandardError(const QString& program, const QByteArray& bytes, int call)
{
    setSetting(program, QStringLiteral("STDERR_FILE"), QDir::toNativeSeparators(writeFile(bytes)), call);
}

void FakePrograms::setExitCode(const QString& program, int exitCode, int call)
{
    setSetting(program, QStringLiteral("EXIT"), QString::number(exitCode), call);
}

void FakePrograms::setLineDelay(const QString& program, int ms)
{
    setSetting(program, QStringLiteral("DELAY_MS"), QString::number(ms));
}

void FakePrograms::setHold(const QString& program, int ms)
{
    setSetting(program, QStringLiteral("HOLD_MS"), QString::number(ms));
}

void FakePrograms::setOutputInOneWrite(const QString& program)
{
    setSetting(program, QStringLiteral("ONE_WRITE"), QStringLiteral("1"));
}

QList<FakePrograms::Call> FakePrograms::allCalls() const
{
    QList<Call> calls;
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return calls;
    }
    while (!file.atEnd()) {
        const QJsonObject object = QJsonDocument::fromJson(file.readLine()).object();
        if (object.isEmpty()) {
            continue;
        }
        Call call;
        call.program = object.value(QLatin1String("program")).toString();
        for (const QJsonValue& argument : object.value(QLatin1String("args")).toArray()) {
            call.arguments.append(argument.toString());
        }
        call.workingDirectory = object.value(QLatin1String("cwd")).toString();
        if (object.contains(QLatin1String("pwfileExisted"))) {
            call.passwordFileExisted = object.value(QLatin1String("pwfileExisted")).toBool();
        }
        if (object.contains(QLatin1String("pwfile"))) {
            call.passwordFileContent = object.value(QLatin1String("pwfile")).toString();
        }
        call.passwordFileGone = object.value(QLatin1String("pwfileGone")).toBool();
        if (object.contains(QLatin1String("stdin"))) {
            call.standardInput = object.value(QLatin1String("stdin")).toString();
        }
        calls.append(call);
    }
    return calls;
}

QList<QStringList> FakePrograms::calls(const QString& program) const
{
    QList<QStringList> arguments;
    for (const Call& call : allCalls()) {
        if (call.program == program
            || call.program.compare(program + QLatin1String(".exe"), Qt::CaseInsensitive) == 0) {
            arguments.append(call.arguments);
        }
    }
    return arguments;
}

void FakePrograms::clearCalls()
{
    QFile::remove(recordFile());
}

QList<QStringList> FakePrograms::startedCalls(const QString& program) const
{
#ifdef Q_OS_WIN
    // cmd /c start "" PATH ARGUMENTS...
    const QStringList start = { QStringLiteral("/c"), QStringLiteral("start"), QString() };
    QList<QStringList> started;
    for (const QStringList& arguments : calls(QStringLiteral("cmd"))) {
        if (arguments.size() > start.size() && arguments.mid(0, start.size()) == start
            && arguments[start.size()].compare(path(program), Qt::CaseInsensitive) == 0) {
            started.append(arguments.mid(start.size() + 1));
        }
    }
    return started;
#else
    return calls(program);
#endif
}

QString FakePrograms::opener()
{
#ifdef Q_OS_WIN
    return QStringLiteral("cmd");
#else
    return QStringLiteral("xdg-open");
#endif
}

QString FakePrograms::openCommand(const QString& path)
{
#ifdef Q_OS_WIN
    return QStringLiteral("cmd /c start \"\" \"") + path + u'"';
#else
    return QStringLiteral("xdg-open ") + path;
#endif
}
