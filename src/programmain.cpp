#include "programmain.h"

#include "page/app.h"
#include "page/translations.h"
#include "theme/themechoice.h"
#include "theme/themedata.h"
#include "tools/fontwarmup.h"

#include <QApplication>

int runProgram(const std::function<void(QMainWindow*)>& started)
{
    // Overlaps the font configuration's loading with the connection to the display.
    FontWarmup fonts;
    int argc = 1;
    char name[] = "varnek";
    char* argv[] = { name, nullptr };
    QApplication app(argc, argv);
    loadQtTranslations(app);
    // The theme's fonts are the first the toolkit sets up.
    fonts.join();
    noteDesktopPalette();
    applyTheme(app);
    MyApp myApp;
    if (started) {
        started(myApp.window());
    }
    return app.exec();
}
