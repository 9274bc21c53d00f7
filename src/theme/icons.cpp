#include "theme/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

namespace {

QString fontFamily()
{
    static const QString family = []() {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}

const QHash<QString, char32_t>& codepoints()
{
    static const QHash<QString, char32_t> table = []() {
        QHash<QString, char32_t> result;
        QFile file(QStringLiteral(":/fonts/material-icons-codepoints.scss"));
        if (!file.open(QIODevice::ReadOnly)) {
            return result;
        }
        // Lines of the form:  "name": e88a,
        const QByteArray text = file.readAll();
        for (const QByteArray& line : text.split('\n')) {
            const qsizetype open = line.indexOf('"');
            const qsizetype close = open < 0 ? -1 : line.indexOf("\":", open + 1);
            if (close < 0) {
                continue;
            }
            bool ok = false;
            const uint code = line.mid(close + 2)
                                  .trimmed()
                                  .chopped(line.trimmed().endsWith(',') ? 1 : 0)
                                  .trimmed()
                                  .toUInt(&ok, 16);
            if (ok) {
                result.insert(QString::fromLatin1(line.mid(open + 1, close - open - 1)), char32_t(code));
            }
        }
        return result;
    }();
    return table;
}

} // namespace

QFont iconFont(int pixelSize)
{
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString iconGlyph(const QString& name)
{
    const auto& table = codepoints();
    auto it = table.constFind(name);
    if (it == table.constEnd()) {
        // The font has one style; an outlined name falls back to the plain glyph.
        QString plain = name;
        plain.remove(QRegularExpression(QStringLiteral("_(outlined|rounded|sharp)$")));
        it = table.constFind(plain);
    }
    if (it == table.constEnd()) {
        return {};
    }
    const char32_t cp = *it;
    return QString::fromUcs4(&cp, 1);
}

QIcon materialIcon(const QString& name, int pixelSize, const QColor& color)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, iconGlyph(name));
    return QIcon(pixmap);
}
