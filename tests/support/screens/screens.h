#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QApplication;

// Every screen and dialog of the program drawn offscreen from the same seeded working directory (fixed
// rows in every table, a clock that stands still, stand-ins for the network cards, the serial ports,
// the search engine and the Windows programs), so that a picture depends on the program's look alone.
// The screen tests compare these pictures with the references in tests/screens/reference/; the
// varnek_screens program writes them (scripts/update-screens.sh), e.g. for the README.

namespace screens {

// The window sizes every screen is drawn at.
inline const QList<QSize> windowSizes { QSize(1280, 720), QSize(800, 600) };

// The names of the screens, e.g. "tab-home", "dialog-confirm-delete".
QStringList names();

// The file name of a screen's picture at a size: "tab-home-1280x720.png".
QString fileName(const QString& name, QSize size);

// Sets up the application as the program does (theme, fonts) and makes drawing repeatable (no
// blinking text cursor). Call once, after the QApplication is made on the offscreen platform.
void prepareApplication(QApplication& app);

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
