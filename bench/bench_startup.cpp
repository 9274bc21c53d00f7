// Start-up to the first painted frame of the main window, and resident memory after start, against a
// minimal Qt Widgets window (a window with one label) measured in the same run. Each sample is a fresh
// process (this program re-run as a child) in an empty working directory that holds only the staged
// native network library, as on a first start.
//
// For instruction counts, run one child under callgrind with a third argument "--profile": it ends the
// moment its first frame is painted.
#include "page/app.h"
#include "page/translations.h"
#include "theme/themedata.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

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
    int argc = 1;
    char name[] = "bench_startup";
    char* argv[] = { name, nullptr };
    QApplication app(argc, argv);
    if (kind.startsWith("minimal")) {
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
    loadQtTranslations(app);
    applyTheme(app);
    // The window is shown while it is made; its first paint comes from the event loop after this.
    MyApp myApp;
    PaintWatch watch(myApp.window(), profile);
    return app.exec();
}

struct Sample {
    double ms;
    long rssKiB;
};

Sample measure(const QString& self, const QString& kind)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("golib"));
    QFile::copy(stagedGolib(), dir.filePath(QStringLiteral("golib/golib.a")));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QElapsedTimer timer;
    timer.start();
    process.start(self, { "--child", kind });
    double firstPaint = -1;
    long rss = 0;
    while (process.waitForReadyRead(10000) || process.state() == QProcess::Running) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "first-paint") {
                firstPaint = timer.nsecsElapsed() / 1e6;
            } else if (line.startsWith("painted rss=")) {
                rss = line.mid(12).toLong();
            }
        }
        if (rss) {
            break;
        }
    }
    process.waitForFinished(10000);
    return { firstPaint, rss };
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
    if (!QFile::exists(stagedGolib())) {
        std::fprintf(stderr, "the staged native library is missing: build the stage target first\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    constexpr int runs = 7;
    const QStringList kinds { "minimal", "minimal-zh", "varnek" };
    std::vector<std::vector<double>> ms(kinds.size()), rss(kinds.size());
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < kinds.size(); ++k) {
            const Sample sample = measure(self, kinds[k]);
            ms[k].push_back(sample.ms);
            rss[k].push_back(sample.rssKiB);
        }
    }
    const double varnekMs = median(ms[2]), varnekRss = median(rss[2]);
    for (int k = 0; k < 2; ++k) {
        const double baseMs = median(ms[k]), baseRss = median(rss[k]);
        std::printf(
            "against %-10s first painted frame %.1f ms vs %.1f ms, ratio %.2f; resident memory %.0f KiB "
            "vs %.0f KiB, ratio %.2f (targets <= 1.5)\n",
            qPrintable(kinds[k]), varnekMs, baseMs, varnekMs / baseMs, varnekRss, baseRss,
            varnekRss / baseRss);
    }
    return 0;
}
