#pragma once

#include "golibfile.h"
#include "testutil.h"
#include "tools/context.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/database/database.h"
#include "tools/golib/golibloader.h"
#include "tools/paths.h"
#include "tools/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A password the whole-run secrets check recognises: it must never show up in clear outside the client.
inline const QString testSecret = QStringLiteral("VarnekTestSecret-term \"pw\" 1");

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

// One start handed to the launcher.
struct Launch {
    QString protocol;
    QString host;
    QString port;
    QString user;
    QString password;
};

// A fresh controller over a real database in a temporary working directory and the real native
// library; starts are recorded instead of run, messages collected.
class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        golib = suiteGolib();
        if (!golib) {
            GTEST_SKIP() << "the golib library is not built";
        }
        ASSERT_TRUE(dir.isValid());
        Registry::clear();
        findPath(dir.path());
        runTask(dataBaseInit(Context()));
        setErrorReporter([this](QObject*, const QString& message) { errors << message; });
        controller = Registry::put<TerminalController>(TerminalController::tag);
        controller->setGolib(golib);
        controller->setLauncher(
            [this](Context, QString protocol, QString host, QString port, QString user, QString password) {
                launches.append({ protocol, host, port, user, password });
            });
    }
    void TearDown() override
    {
        setErrorReporter({});
        runTask(closeDatabase());
        Registry::clear();
    }

    QList<Row> storedRows() { return runTask(queryallDataFromTable("termdata")); }

    QTemporaryDir dir;
    GolibLoader* golib = nullptr;
    TerminalController* controller = nullptr;
    QStringList errors;
    QList<Launch> launches;
};
