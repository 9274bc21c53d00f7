#pragma once

#include "fakes.h"
#include "manualclock.h"
#include "page/app.h"
#include "page/tab.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QApplication;

// Every screen and dialog of the program drawn offscreen from the same seeded working directory (fixed
// rows in every table, a clock that stands still, stand-ins for the network cards, the serial ports,
// the search engine and the Windows programs), so that a picture depends on the program's look alone.
// The screen tests compare these pictures with the references in tests/screens/reference/; the
// varnek_screens program writes them (scripts/update-screens.sh), e.g. for the README.

namespace screens {

// The window sizes every screen is drawn at.
inline const QList<QSize> windowSizes { QSize(1280, 720), QSize(800, 600) };

// The names of the screens, e.g. "tab-home", "dialog-confirm-delete", and each again in the dark look
// ("tab-home-dark").
QStringList names();
inline const QString darkSuffix = QStringLiteral("-dark");
// The sizes a screen is drawn at: the dark ones at the first window size only.
QList<QSize> sizesOf(const QString& name);

// The file name of a screen's picture at a size: "tab-home-1280x720.png".
QString fileName(const QString& name, QSize size);

// Sets up the application as the program does (theme, fonts) and makes drawing repeatable (no
// blinking text cursor). Call once, after the QApplication is made on the offscreen platform.
void prepareApplication(QApplication& app);

// The seeded working directory (the current directory and the program's paths while it lives) and a
// shown main window of that size over it; everything is put back on destruction.
class Scene {
public:
    explicit Scene(QSize size);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Brings the window into the named screen's state (the tab chosen, the dialog open, ...).
    void apply(const QString& name);
    // The window as it is drawn once nothing changes any more, open popups included.
    QImage picture();

    QWidget* host() const { return window->tabPage(); }
    void chooseTab(int index);
    // Runs the event loop until reached() holds; throws std::runtime_error naming `what` otherwise.
    static void waitFor(const std::function<bool()>& reached, const char* what, int ms = 10000);

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakePrograms fakes;
    std::unique_ptr<MainWindow> window;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Draws one screen in a main window of that size, from a freshly seeded working directory that is
// removed again afterwards. Throws std::invalid_argument for an unknown name and std::runtime_error when
// the screen does not reach its state.
QImage render(const QString& name, QSize size);

// Pictures equal within the anti-aliasing tolerance: at most a few pixels differ by more than a little in
// a channel. The difference picture, when asked for, shows each such pixel in red over a pale copy of
// the reference.
struct Comparison {
    bool same = false;
    int differingPixels = 0;
    int largestChannelDifference = 0;
    QString reason;
};
Comparison compare(const QImage& actual, const QImage& reference, QImage* difference = nullptr);

} // namespace screens
