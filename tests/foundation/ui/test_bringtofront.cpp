#include "page/app.h"
#include "programstate.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace {

// A later start asks for the window: a minimised or hidden one comes back as it was, shown and
// active; the window carries the program's mark.
class BringToFront : public VarnekTest { };

TEST_F(BringToFront, RestoresAndShowsTheWindow)
{
    auto window = std::make_unique<MainWindow>();
    window->prepare();
    EXPECT_FALSE(window->windowIcon().isNull());
    window->showMinimized();
    ASSERT_TRUE(waitUntil([&]() { return window->isMinimized(); }));
    window->bringToFront();
    EXPECT_TRUE(waitUntil([&]() { return !window->isMinimized() && window->isVisible(); }));
    EXPECT_EQ(window->size(), MainWindow::initialSize);

    window->hide();
    window->bringToFront();
    EXPECT_TRUE(window->isVisible());
}

} // namespace
