// Switching the look between light and dark in a running window: from the call to the window painted
// again, over the screen tests' seeded window on a tab of the options, the first tab and the remote
// tools tab, offscreen unless a platform is chosen.
#include "benchmain.h"
#include "screens.h"
#include "theme/themechoice.h"

#include <QCoreApplication>

#include <memory>

namespace {

void switchLook(benchmark::State& state, int tab)
{
    auto scene = std::make_unique<screens::Scene>(QSize(1280, 720));
    scene->chooseTab(tab);
    QCoreApplication::sendPostedEvents();
    scene->window->repaint();
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        applyThemeChoice({ defaultSeed, dark ? Appearance::Dark : Appearance::Light });
        QCoreApplication::sendPostedEvents();
        scene->window->repaint();
    }
    applyThemeChoice({ defaultSeed, Appearance::Light });
}

const bool registered = []() {
    const std::pair<const char*, int> tabs[] = { { "home", 0 }, { "terminal", 1 }, { "options", 4 } };
    for (const auto& [name, tab] : tabs) {
        benchmark::RegisterBenchmark((std::string("SwitchLook/") + name).c_str(), switchLook, tab)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    }
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(
        argc, argv, [](QApplication& app) { screens::prepareApplication(app); });
}
