#include "theme/icons.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <iterator>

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
    struct Entry {
        const char* name;
        char32_t code;
    };
    static constexpr Entry entries[] = {
#include "materialcodepoints.inc"
    };
    static const QHash<QString, char32_t> table = []() {
        QHash<QString, char32_t> result;
        result.reserve(int(std::size(entries)));
        for (const Entry& entry : entries) {
            result.insert(QString::fromLatin1(entry.name), entry.code);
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
