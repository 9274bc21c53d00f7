// The first show of each tab, named page and dialog: from the click (the tab chosen, the dialog opened)
// to the window painted, each sample in a fresh main window over the seeded working directory of the
// screen tests (tests/support/screens/), offscreen unless a platform is chosen. The screens that wait
// for a program's output (the command window, the running ping) are left out: the wait would be most of
// what they measure.
#include "benchmain.h"
#include "screens.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <memory>

namespace {

void firstShow(benchmark::State& state, const QString& name)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<screens::Scene>(QSize(1280, 720));
        state.ResumeTiming();
        scene->apply(name);
        QCoreApplication::sendPostedEvents();
        scene->window->repaint();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

const bool registered = []() {
    const QStringList waiting { QStringLiteral("dialog-command"), QStringLiteral("panel-ping-running"),
        QStringLiteral("tab-home") };
    for (const QString& name : screens::names()) {
        if (!waiting.contains(name)) {
            benchmark::RegisterBenchmark(("FirstShow/" + name).toStdString().c_str(), firstShow, name)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(10);
        }
    }
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(
        argc, argv, [](QApplication& app) { screens::prepareApplication(app); });
}
