#pragma once

#include "fakes.h"
#include "programstate.h"
#include "testsecrets.h"
#include "testutil.h"
#include "tools/context.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/paths.h"
#include "tools/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: texts and word lists printed as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A password the tests hand to every launcher; it must never show up in any output or message.
inline const QString testSecret = QString::fromStdString(makeTestSecret("5d2e"));

// A working directory with the stand-in clients at the bundled clients' places, the stand-ins for
// Xshell and SecureCRT as the configured ones, and the error dialog's messages collected.
class LaunchTest : public VarnekTest {
protected:
    void SetUp() override
    {
        QDir(work.path()).mkpath(QStringLiteral("app/WinSCP"));
        QDir(work.path()).mkpath(QStringLiteral("log"));
        ASSERT_TRUE(FakePrograms::place(QStringLiteral("putty.exe"), puttyPath()));
        ASSERT_TRUE(FakePrograms::place(QStringLiteral("WinSCP.exe"), winscpPath()));
        config = Registry::put<ConfigController>(ConfigController::tag);
        config->configData = Row { { QStringLiteral("selectTermType"), QStringLiteral("putty") },
            { QStringLiteral("xshellPath"), FakePrograms::path(QStringLiteral("Xshell")) },
            { QStringLiteral("secureCRTPath"), FakePrograms::path(QStringLiteral("SecureCRT")) } };
        terminal = Registry::put<TerminalController>(TerminalController::tag);
    }

    // The settings a caller would hand the launchers now, in the chosen system's forms.
    LaunchSettings settings() const
    {
        LaunchSettings chosen = launchSettings();
        chosen.os = os;
        return chosen;
    }

    // The bundled clients' places as the launchers give them: in the system's own form.
    QString puttyPath() const { return nativePath(work.filePath(QStringLiteral("app/putty.exe"))); }
    QString puttyLog() const { return nativePath(work.filePath(QStringLiteral("log/putty.log"))); }
    QString winscpPath() const { return nativePath(work.filePath(QStringLiteral("app/WinSCP/WinSCP.exe"))); }

    void setConfig(const QString& key, const QVariant& value)
    {
        if (value.isValid()) {
            config->configData.insert(key, value);
        } else {
            config->configData.remove(key);
        }
    }

    // The programs started, in order, each with its arguments.
    QList<QStringList> started() const
    {
        QList<QStringList> commands;
        for (const FakePrograms::Call& call : fakes.allCalls()) {
            commands.append(QStringList { call.program } + call.arguments);
        }
        return commands;
    }

    // Only the programs' names.
    QStringList startedPrograms() const
    {
        QStringList programs;
        for (const QStringList& command : started()) {
            programs.append(command.first());
        }
        return programs;
    }

    QDir work { workDir() };
    FakePrograms fakes;
    ConfigController* config = nullptr;
    TerminalController* terminal = nullptr;
    // The Windows forms unless a test asks for the Linux ones.
    Os os = Os::Windows;
};
