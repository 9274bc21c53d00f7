#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// What the stand-in ping prints for "127.0.0.1 -n 2" with its default settings (every request
// answered), as the program decodes it.
inline const QString fakePingTwoReplies
    = QStringLiteral("正在 Ping 127.0.0.1 具有 32 字节的数据:\r\n"
                     "来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n"
                     "来自 127.0.0.1 的回复: 字节=32 时间<1ms TTL=128\r\n"
                     "\r\n"
                     "127.0.0.1 的 Ping 统计信息:\r\n"
                     "    数据包: 已发送 = 2，已接收 = 2，丢失 = 0 (0% 丢失)，\r\n"
                     "往返行程的估计时间(以毫秒为单位):\r\n"
                     "    最短 = 0ms，最长 = 0ms，平均 = 0ms\r\n");

// The stand-in Windows programs of tests/fakes for the length of one test: puts their folder first on
// PATH, keeps the record of their calls in a temporary folder, and sets their output and exit codes
// through the environment they read (tests/fakes/README.md). Everything is put back on destruction.
class FakePrograms {
public:
    struct Call {
        QString program;
        QStringList arguments;
        QString workingDirectory;
        // A login client's password file (-pwfile): whether it was there at the start, what was read
        // from it (none when the client did not read it) and whether it was gone soon after.
        std::optional<bool> passwordFileExisted;
        std::optional<QString> passwordFileContent;
        bool passwordFileGone = false;
        // Standard input, when the client read it (xfreerdp /from-stdin).
        std::optional<QString> standardInput;
    };

    FakePrograms();
    ~FakePrograms();
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // The folder holding the stand-ins, and the full path of one of them.
    static QString directory();
    static QString path(const QString& program);
    // The name a stand-in's calls are recorded under: on Windows every copy ends in ".exe", and a
    // program found on PATH is started by that file's name.
    static QString name(const QString& program);
    // What the record names as the system's handler of web addresses: the stand-in xdg-open on Linux;
    // on Windows the shell's open verb, which FakePrograms replaces by a stand-in of its own
    // ("ShellExecute") that records the address and takes its exit code as its answer (0: opened).
    static QString urlOpener();
    // Puts a stand-in at another path: a link to it (a copy on Windows).
    static bool place(const QString& program, const QString& target);

    // What a program writes to standard output (raw bytes), to standard error, and its exit code:
    // for every call, or (call >= 1) for that call only, counted per program from 1.
    void setOutput(const QString& program, const QByteArray& bytes, int call = 0);
    void setStandardError(const QString& program, const QByteArray& bytes, int call = 0);
    void setExitCode(const QString& program, int exitCode, int call = 0);
    // A pause before each line of output, and a pause after the output before the exit.
    void setLineDelay(const QString& program, int ms);
    void setHold(const QString& program, int ms);
    // The chosen output goes out in one write, so that a reader gets it in one piece.
    void setOutputInOneWrite(const QString& program);
    // Any other variable of the protocol, e.g. setSetting("ping", "REPLIES", "1").
    void setSetting(const QString& program, const QString& name, const QString& value, int call = 0);

    // The recorded calls, in order: all of them, or the arguments of one program's calls (a name
    // without ".exe" also matches the Windows copy that has it).
    QList<Call> allCalls() const;
    QList<QStringList> calls(const QString& program) const;
    void clearCalls();

    // The quick launch's form of this system. On Linux a program is started itself and anything else
    // goes to xdg-open; on Windows everything goes to cmd's start, which hands the target its arguments
    // unchanged (the stand-in cmd records what it was given, Windows' own would start the target).
    // startedCalls: the arguments the stand-in program was started with by its path, either way.
    QList<QStringList> startedCalls(const QString& program) const;
    // The stand-in that opens what is not a program, and the command the runner shows for opening a
    // path through it.
    static QString opener();
    static QString openCommand(const QString& path);

    QString recordFile() const;

private:
    void setVariable(const QByteArray& name, const QByteArray& value);
    bool shellOpen(const QString& address) const;
    QString writeFile(const QByteArray& bytes);

    QTemporaryDir m_dir;
    QMap<QByteArray, std::optional<QByteArray>> m_saved; // variables we changed, with their old values
    int m_files = 0;
};
