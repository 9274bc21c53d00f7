// Draws the program's mark into the icons the package installs: the scalable SVG and PNGs of the
// usual sizes, laid out as the hicolor theme wants them.
//   varnek_logorender <output folder>   (writes <folder>/hicolor/<n>x<n>/apps/varnek.png, scalable/...)
#include "page/layout/logo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        const QString folder = out.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintLogo(painter, size);
        painter.end();
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/varnek.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    const QString scalable = out.filePath(QStringLiteral("hicolor/scalable/apps"));
    QFile svg(scalable + QStringLiteral("/varnek.svg"));
    if (!QDir().mkpath(scalable) || !svg.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    svg.write(logoSvg(256).toUtf8());
    return 0;
}
