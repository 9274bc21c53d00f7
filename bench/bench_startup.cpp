// Start-up to the first painted frame of the main window, and resident memory after start, against a
// minimal Qt Widgets window (a window with one label) measured in the same run. Each sample is a fresh
// process (this program re-run as a child) in an empty working directory that holds only the staged
// native network library, as on a first start.
//
// The children run on the display the bench is given (when QT_QPA_PLATFORM is unset and DISPLAY or
// WAYLAND_DISPLAY is set) and again offscreen; with no display, or with a platform chosen, on that one
// only. Kinds and platforms are interleaved round by round, after one warm-up round that is not counted,
// so that a slow spell of the machine falls on all of them alike. "--runs N" sets the rounds (15).
//
// For instruction counts, run one child under callgrind with a third argument "--profile": it ends the
// moment its first frame is painted.
#include "residentmemory.h"
#include "programmain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef Q_OS_WIN
// windows.h before psapi.h, which needs its types.
#include <windows.h>

#include <psapi.h>
#endif

namespace {

// Reports once the watched window's first complete frame is painted, then ends the process after a
// short settle. A frame is complete when every widget of the window that is visible with a non-empty
// visible region has been painted: widgets shown only after the window's first paint (children added
// while it was being shown, say) are part of the first screen too.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* window, bool profile)
        : window(window)
        , profile(profile)
    {
        QCoreApplication::instance()->installEventFilter(this);
        // A frame that never completes is reported after a while, naming what was never painted.
        QTimer::singleShot(5000, this, [this]() {
            if (!done) {
                for (QWidget* w : unpainted()) {
                    std::fprintf(stderr, "never painted: %s %s\n", w->metaObject()->className(),
                        qPrintable(w->objectName()));
                }
                complete();
            }
        });
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (done) {
            return false;
        }
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            painted.insert(object);
        } else if (object == window->windowHandle()
            && (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)) {
            // A frame is painted and flushed while the window handles these: handled here, the frame
            // is looked at the moment it is done, before anything else queued runs.
            const bool handled = object->event(event);
            if (unpainted().isEmpty()) {
                complete();
            }
            return handled;
        }
        return false;
    }

private:
    QList<QWidget*> unpainted() const
    {
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        QList<QWidget*> missing;
        for (QWidget* w : std::as_const(widgets)) {
            if (w->isVisible() && !w->visibleRegion().isEmpty() && !painted.contains(w)) {
                missing.append(w);
            }
        }
        return missing;
    }
    void complete()
    {
        done = true;
        std::printf("first-paint\n");
        std::fflush(stdout);
        if (profile) {
            std::fprintf(stderr, "widgets painted in the first frame: %lld of %lld\n",
                static_cast<long long>(painted.size()),
                static_cast<long long>(QApplication::allWidgets().size()));
            std::_Exit(0);
        }
        QTimer::singleShot(500, []() {
            std::printf("painted rss=%ld\n", residentKiB());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

    QWidget* window;
    bool profile;
    QSet<QObject*> painted;
    bool done = false;
};

// The staged native network library, from the build's bench folder (build/bench -> build/stage/golib).
QString stagedGolib()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../stage/golib/golib.a");
}

int child(const QString& kind, bool profile)
{
    if (kind != "varnek") {
        int argc = 1;
        char name[] = "bench_startup";
        char* argv[] = { name, nullptr };
        QApplication app(argc, argv);
        std::printf("platform=%s\n", qPrintable(QGuiApplication::platformName()));
        std::fflush(stdout);
        // The smallest real window: one line of text, so that fonts are set up as in any program;
        // "minimal-zh" writes it in the program's language, which brings in the CJK font as well.
        QMainWindow window;
        window.setCentralWidget(
            new QLabel(kind == "minimal-zh" ? QStringLiteral("Varnek 快速开始") : QStringLiteral("Varnek")));
        window.resize(1280, 720);
        PaintWatch watch(&window, profile);
        window.show();
        return app.exec();
    }
    // The program's own start-up; the window is shown while it is made, and its first paint comes from
    // the event loop after this.
    std::unique_ptr<PaintWatch> watch;
    char name[] = "varnek";
    char* argv[] = { name, nullptr };
    return runProgram(1, argv, [&watch, profile](QMainWindow* window) {
        std::printf("platform=%s\n", qPrintable(QGuiApplication::platformName()));
        std::fflush(stdout);
        watch = std::make_unique<PaintWatch>(window, profile);
    });
}

struct Sample {
    double ms = -1;
    long rssKiB = 0;
    QString platform;
};

// One child on a platform: the display's own (an empty platform) or the named one.
Sample measure(const QString& self, const QString& kind, const QString& platform)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("golib"));
    QFile::copy(stagedGolib(), dir.filePath(QStringLiteral("golib/golib.a")));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    // A runtime folder of the child's own: its one-instance socket meets no running program, and the
    // guard's cost is measured as on a first start.
    QDir(dir.path()).mkdir(QStringLiteral("run"));
    QFile::setPermissions(
        dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    // Its log goes to the sample's folder, not the user's.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(self, { "--child", kind });
    Sample sample;
    while (process.waitForReadyRead(10000) || process.state() == QProcess::Running) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "first-paint") {
                sample.ms = timer.nsecsElapsed() / 1e6;
            } else if (line.startsWith("painted rss=")) {
                sample.rssKiB = line.mid(12).toLong();
            } else if (line.startsWith("platform=")) {
                sample.platform = QString::fromUtf8(line.mid(9));
            }
        }
        if (sample.rssKiB) {
            break;
        }
    }
    process.waitForFinished(10000);
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        return child(QString::fromLocal8Bit(argv[2]), argc > 3 && QByteArray(argv[3]) == "--profile");
    }
    QCoreApplication app(argc, argv);
    int runs = 15;
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs")); at >= 0) {
        runs = arguments.value(at + 1).toInt();
        if (runs < 1) {
            std::fprintf(stderr, "--runs takes a number of rounds of at least 1\n");
            return 1;
        }
    }
    if (!QFile::exists(stagedGolib())) {
        std::fprintf(stderr, "the staged native library is missing: build the stage target first\n");
        return 1;
    }
    // An empty entry runs the children as the environment has them: on the display, or on the platform
    // QT_QPA_PLATFORM names.
    QStringList platforms { QString() };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            platforms = { QStringLiteral("offscreen") };
        } else {
            platforms.append(QStringLiteral("offscreen"));
        }
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList kinds { "minimal", "minimal-zh", "varnek" };
    struct Figures {
        QString name;
        std::vector<std::vector<double>> ms, rss;
    };
    std::vector<Figures> figures(platforms.size());
    for (Figures& f : figures) {
        f.ms.resize(kinds.size());
        f.rss.resize(kinds.size());
    }
    for (int round = 0; round <= runs; ++round) {
        for (qsizetype p = 0; p < platforms.size(); ++p) {
            // Each round starts with another kind, so none always runs right after another's child.
            for (qsizetype i = 0; i < kinds.size(); ++i) {
                const qsizetype k = (i + round) % kinds.size();
                const Sample sample = measure(self, kinds[k], platforms[p]);
                if (sample.ms < 0 || sample.rssKiB == 0) {
                    std::fprintf(stderr, "a %s child on %s painted no complete frame\n", qPrintable(kinds[k]),
                        qPrintable(platforms[p].isEmpty() ? QStringLiteral("the display") : platforms[p]));
                    return 1;
                }
                figures[p].name = sample.platform;
                // The first round only warms the caches and the disk.
                if (round > 0) {
                    figures[p].ms[k].push_back(sample.ms);
                    figures[p].rss[k].push_back(sample.rssKiB);
                }
            }
        }
    }
    for (const Figures& f : figures) {
        const double varnekMs = median(f.ms[2]), varnekRss = median(f.rss[2]);
        for (int k = 0; k < 2; ++k) {
            const double baseMs = median(f.ms[k]), baseRss = median(f.rss[k]);
            std::printf("%-10s against %-10s first painted frame %.1f ms vs %.1f ms, ratio %.2f; resident "
                        "memory %.0f KiB vs %.0f KiB, ratio %.2f (targets <= 1.5; medians of %d)\n",
                qPrintable(f.name + ':'), qPrintable(kinds[k]), varnekMs, baseMs, varnekMs / baseMs,
                varnekRss, baseRss, varnekRss / baseRss, runs);
        }
    }
    return 0;
}
