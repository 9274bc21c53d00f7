#include "programstate.h"
#include "tools/platform/native.h"

#include <QStandardPaths>
#ifdef QT_GUI_LIB
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The tests of the logic run without widgets, as the logic does: with the application object of the
// lowest Qt layer the core links (no widgets ever), on the offscreen platform if that layer draws.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
#ifdef QT_GUI_LIB
        QGuiApplication app(argc, argv);
#else
        QCoreApplication app(argc, argv);
#endif
        ::testing::InitGoogleMock(&argc, argv);
        installProgramStateReset();
        result = RUN_ALL_TESTS();
    }
    // Ends as the program ends.
    return native::finishProcess(result);
}
