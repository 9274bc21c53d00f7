#include "page/app.h"
#include "page/translations.h"
#include "theme/themedata.h"

#include <QApplication>

int main()
{
    int argc = 1;
    char name[] = "varnek";
    char* argv[] = { name, nullptr };
    QApplication app(argc, argv);
    loadQtTranslations(app);
    applyTheme(app);
    MyApp myApp;
    return app.exec();
}
