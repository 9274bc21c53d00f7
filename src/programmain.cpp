#include "programmain.h"

#include "page/app.h"
#include "page/translations.h"
#include "theme/themechoice.h"
#include "theme/themedata.h"
#include "tools/desktop/logfile.h"
#include "tools/desktop/programoptions.h"
#include "tools/desktop/singleinstance.h"
#include "tools/fontwarmup.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

QStringList argumentList(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i) {
        list << QString::fromLocal8Bit(argv[i]);
    }
    return list;
}

// Prints the answer; true when the program ends with it.
bool ended(const CommandLineAnswer& answer)
{
    std::fputs(answer.out.toUtf8().constData(), stdout);
    std::fputs(answer.err.toUtf8().constData(), stderr);
    std::fflush(stdout);
    return answer.exitCode.has_value();
}

} // namespace

int runProgram(int argc, char** argv, const std::function<void(QMainWindow*)>& started)
{
    // Answered before the application object, which would need a display.
    if (const CommandLineAnswer info = answerInfoOptions(argumentList(argc, argv)); ended(info)) {
        return *info.exitCode;
    }
    // Overlaps the font configuration's loading with the connection to the display.
    FontWarmup fonts;
    QApplication app(argc, argv);
    // The application object has taken Qt's own options out of the list.
    if (const CommandLineAnswer rest = checkRemainingArguments(app.arguments()); ended(rest)) {
        return *rest.exitCode;
    }
    installProgramLog(logDirectory(hostOs, QDir::currentPath()));
    const InstancePlace place = instancePlace(hostOs);
    SingleInstance instance(place.serverName, place.lockPath);
    if (instance.claim() == SingleInstance::Role::HandedOver) {
        return 0;
    }
    // The desktop entry's name: the window is shown with the menu's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VARNEK_APP_ID));
    loadQtTranslations(app);
    // The theme's fonts are the first the toolkit sets up.
    fonts.join();
    noteDesktopPalette();
    applyTheme(app);
    MyApp myApp;
    QObject::connect(
        &instance, &SingleInstance::activationRequested, myApp.window(), &MainWindow::bringToFront);
    if (started) {
        started(myApp.window());
    }
    return app.exec();
}
