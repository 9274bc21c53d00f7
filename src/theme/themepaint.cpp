#include "theme/themepaint.h"

#include "theme/themedata.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <unordered_map>

namespace {

void paintOutline(QPainter* painter, const QRectF& rect, const Box& box)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal half = box.border / 2.0;
    const QRectF outline = rect.adjusted(half, half, -half, -half);
    const qreal radius = std::max<qreal>(0, box.radius - half);
    painter->setPen(box.border ? QPen(box.borderColor, box.border) : QPen(Qt::NoPen));
    painter->setBrush(box.fill.isValid() ? QBrush(box.fill) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(outline, radius, radius);
    painter->restore();
}

// The corners and edges of a box of one look and corner size, drawn once: a square of twice the
// corner and one pixel, whose middle row and column stretch to any size.
const QPixmap& boxPieces(const Box& box, int corner, qreal ratio)
{
    struct Key {
        int corner, border, radius;
        QRgb borderColor, fill;
        qreal ratio;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return qHashMulti(0, k.corner, k.border, k.radius, k.borderColor, k.fill, k.ratio);
        }
    };
    static std::unordered_map<Key, QPixmap, KeyHash> pieces;
    const Key key { corner, box.border, box.radius, box.border ? box.borderColor.rgba() : 0,
        box.fill.isValid() ? box.fill.rgba() : 0, ratio };
    QPixmap& drawn = pieces[key];
    if (drawn.isNull()) {
        const int side = 2 * corner + 1;
        QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintOutline(&painter, QRectF(0, 0, side, side), box);
        painter.end();
        drawn = QPixmap::fromImage(std::move(image));
    }
    return drawn;
}

} // namespace

void paintBox(QPainter* painter, const QRect& rect, const Box& box)
{
    if (!box.fill.isValid() && box.border == 0) {
        return;
    }
    const int corner = std::min({ box.radius, rect.width() / 2, rect.height() / 2 });
    if (corner < 2 || painter->transform().type() > QTransform::TxTranslate) {
        paintOutline(painter, rect, box);
        return;
    }
    // Boxes of one look share their corners (an antialiased outline costs as much as the rest of a
    // button's drawing); the straight edges and the inside are plain bands of colour.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QPixmap& pieces = boxPieces(box, corner, ratio);
    const int c = corner, b = box.border, w = rect.width() - 2 * c, h = rect.height() - 2 * c;
    const int left = rect.left(), top = rect.top(), right = rect.right() - c + 1,
              bottom = rect.bottom() - c + 1;
    const auto piece = [&](int x, int y, int fromX, int fromY) {
        painter->drawPixmap(
            QPointF(x, y), pieces, QRectF(fromX * ratio, fromY * ratio, c * ratio, c * ratio));
    };
    piece(left, top, 0, 0);
    piece(right, top, c + 1, 0);
    piece(left, bottom, 0, c + 1);
    piece(right, bottom, c + 1, c + 1);
    const auto band = [painter](int x, int y, int width, int height, const QColor& color) {
        if (width > 0 && height > 0 && color.isValid()) {
            painter->fillRect(QRect(x, y, width, height), color);
        }
    };
    const QColor edge = b ? box.borderColor : QColor();
    band(left + c, top, w, b, edge);
    band(left + c, rect.bottom() - b + 1, w, b, edge);
    band(left, top + c, b, h, edge);
    band(rect.right() - b + 1, top + c, b, h, edge);
    band(left + c, top + b, w, c - b, box.fill);
    band(left + c, bottom, w, c - b, box.fill);
    band(left + b, top + c, rect.width() - 2 * b, h, box.fill);
}

void paintFocusMark(QPainter* painter, const QRect& rect, int radius, const QColor& color)
{
    Box ring;
    ring.border = theme::focusMarkWidth;
    ring.borderColor = color.isValid() ? color : themeColors().primary;
    ring.radius = radius;
    paintOutline(painter, rect, ring);
}

void paintListRow(QPainter* painter, const QRect& rect, QStyle::State state, bool divider)
{
    const ColorScheme& c = themeColors();
    if (state & (QStyle::State_Sunken | QStyle::State_Selected)) {
        painter->fillRect(rect, c.secondaryContainer);
    } else if (state & QStyle::State_MouseOver) {
        painter->fillRect(rect, blend(c.primaryContainer, c.surface, 0.6));
    }
    if (divider) {
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), c.outlineVariant);
    }
    if (state & QStyle::State_HasFocus) {
        paintFocusMark(painter, rect, 4);
    }
}

QColor blend(const QColor& top, const QColor& bottom, double opacity)
{
    const auto mix = [opacity](float a, float b) { return float(a * opacity + b * (1 - opacity)); };
    return QColor::fromRgbF(
        mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()), mix(top.blueF(), bottom.blueF()));
}
