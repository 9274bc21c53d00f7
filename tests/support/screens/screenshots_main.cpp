// varnek_screens [--changed-only] FOLDER [NAME...]: draws the named screens (all when none is named) at
// every window size into FOLDER as NAME-WIDTHxHEIGHT.png, as the screen tests draw them, and prints the
// files it wrote. With --changed-only a picture that the screen tests would take as equal to the one
// already in FOLDER leaves that one as it is, so that drawing the references again changes only what
// changed.

#include "screens.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QStandardPaths>

#include <cstdio>
#include <exception>

namespace {

// The program's own progress messages and the offscreen platform's notes would bury the file list.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg
        || message.startsWith(QLatin1String("This plugin does not support"))
        || message.startsWith(QLatin1String("QStandardPaths:"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quiet);
    int first = 1;
    const bool changedOnly = argc > 1 && QByteArray(argv[1]) == "--changed-only";
    first += changedOnly ? 1 : 0;
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--changed-only] FOLDER [NAME...]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    screens::prepareApplication(app);
    const QDir folder(QString::fromLocal8Bit(argv[first]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[first]);
        return 1;
    }
    QStringList wanted;
    for (int i = first + 1; i < argc; ++i) {
        wanted << QString::fromLocal8Bit(argv[i]);
    }
    if (wanted.isEmpty()) {
        wanted = screens::names();
    }
    int failures = 0;
    for (const QString& name : wanted) {
        for (const QSize& size : screens::sizesOf(name)) {
            const QString file = folder.filePath(screens::fileName(name, size));
            try {
                const QImage picture = screens::render(name, size);
                if (changedOnly && screens::compare(picture, QImage(file)).same) {
                    continue;
                }
                if (!picture.save(file)) {
                    throw std::runtime_error("cannot write the picture");
                }
                std::printf("%s\n", qPrintable(file));
                std::fflush(stdout);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(file), error.what());
                ++failures;
            }
        }
    }
    return failures ? 1 : 0;
}
