#pragma once

#include "fakes.h"
#include "golibfile.h"
#include "programstate.h"
#include "testsecrets.h"
#include "testutil.h"
#include "tools/context.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/database/database.h"
#include "tools/golib/golibloader.h"
#include "tools/paths.h"
#include "tools/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A password the whole-run secrets check recognises: it must never show up in clear outside the client.
inline const QString testSecret = QString::fromStdString(makeTestSecret("term \"pw\" 1"));

// A copy of the native library this build made, in a folder of its own (its key file is made beside
// it). Null when the library is not built.
inline std::unique_ptr<GolibLoader> copyOfBuiltLibrary(const QString& folder)
{
    const QString built = builtGolibFile();
    const QString target = QDir(folder).filePath("golib.a");
    if (built.isEmpty() || !QFile::copy(built, target)) {
        return nullptr;
    }
    return std::make_unique<GolibLoader>(target);
}

// The library every test of this area encrypts with: loaded once, like the program's.
inline GolibLoader* suiteGolib()
{
    static QTemporaryDir folder;
    static std::unique_ptr<GolibLoader> loader = copyOfBuiltLibrary(folder.path());
    return loader.get();
}

// Clients started, each as its program's name followed by its arguments.
using Commands = QList<QStringList>;

// A fresh controller over a real database in a temporary working directory and the real native
// library. The clients are the stand-in programs: PuTTY and WinSCP at their places under the working
// directory, PuTTY the configured client type. Messages are collected.
class TerminalTest : public VarnekTest {
protected:
    void SetUp() override
    {
        golib = suiteGolib();
        if (!golib) {
            GTEST_SKIP() << "the golib library is not built";
        }
        startDatabase();
        QDir(dir.path()).mkpath(QStringLiteral("app/WinSCP"));
        QDir(dir.path()).mkpath(QStringLiteral("log"));
        ASSERT_TRUE(FakePrograms::place("putty.exe", dir.filePath("app/putty.exe")));
        ASSERT_TRUE(FakePrograms::place("WinSCP.exe", dir.filePath("app/WinSCP/WinSCP.exe")));
        config = Registry::put<ConfigController>(ConfigController::tag);
        // The Windows forms' words; the Linux ones are checked with the launchers.
        config->clientForms = Os::Windows;
        config->configData
            = Row { { "selectTermType", "putty" }, { "xshellPath", FakePrograms::path("Xshell") } };
        controller = Registry::put<TerminalController>(TerminalController::tag);
        controller->setGolib(golib);
    }
    QList<Row> storedRows() { return runTask(queryallDataFromTable("termdata")); }

    // The clients started so far, once `count` of them have started (or what there is when they do not).
    Commands started(qsizetype count)
    {
        auto calls = [this] {
            Commands commands;
            for (const FakePrograms::Call& call : fakes.allCalls()) {
                commands.append(QStringList { QFileInfo(call.program).fileName() } + call.arguments);
            }
            return commands;
        };
        waitUntil([&] { return calls().size() >= count; });
        return calls();
    }
    // PuTTY's session log as the launcher names it: in the system's form.
    QString log() const { return nativePath(dir.filePath("log/putty.log")); }
    // PuTTY's words for an SSH login.
    QStringList puttySsh(const QStringList& middle) const
    {
        return QStringList { "putty.exe", "-ssh" } + middle
            + QStringList { "-sessionlog", log(), "-logappend" };
    }

    QDir dir { workDir() };
    FakePrograms fakes;
    GolibLoader* golib = nullptr;
    ConfigController* config = nullptr;
    TerminalController* controller = nullptr;
};
