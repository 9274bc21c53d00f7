#include "page/app.h"
#include "theme/themedata.h"

#include <QApplication>

int main()
{
    int argc = 1;
    char name[] = "varnek";
    char* argv[] = { name, nullptr };
    QApplication app(argc, argv);
    applyTheme(app);
    MyApp myApp;
    return app.exec();
}
