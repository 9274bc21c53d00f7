#include "page/layout/router.h"
#include "programstate.h"
#include "tools/platform/native.h"

#include <QApplication>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The widget tests run with a real QApplication on the offscreen platform, so that widgets, event
// loops and coroutines behave as they do in the program.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleMock(&argc, argv);
        // Pages and dialogs left open go, and the router forgets its host.
        addProgramStateReset([]() { Router::instance().reset(); });
        installProgramStateReset();
        result = RUN_ALL_TESTS();
    }
    // Ends as the program ends.
    return native::finishProcess(result);
}
