#include "page/layout/listentry.h"

#include "page/layout/buttons.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/textpieces.h"
#include "theme/icons.h"
#include "theme/themedata.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int avatarSize = 36;

// The image at the path, cut into a circle; a null pixmap when it cannot be read. Read at the size it is
// shown, so a large photo costs little.
QPixmap readRoundAvatar(const QString& path, qreal ratio)
{
    QImageReader reader(path);
    const QSize full = reader.size();
    const int side = qRound(avatarSize * ratio);
    if (full.isValid()) {
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, side, side);
    painter.setClipPath(circle);
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled);
    painter.end();
    round.setDevicePixelRatio(ratio);
    return round;
}

// The same, kept between list reloads: every save or delete builds the list's entries again, and the
// images of the unchanged ones need not be read and decoded again. A file that changes on disk is read
// anew.
QPixmap roundAvatar(const QString& path, qreal ratio)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        return {};
    }
    const QString key = QStringLiteral("listAvatar:%1:%2:%3:%4")
                            .arg(file.absoluteFilePath())
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.size())
                            .arg(ratio);
    QPixmap round;
    if (!QPixmapCache::find(key, &round)) {
        round = readRoundAvatar(path, ratio);
        if (!round.isNull()) {
            QPixmapCache::insert(key, round);
        }
    }
    return round;
}

} // namespace

ListEntry::ListEntry(const QString& prefix, const QString& imagePath, const QString& title,
    const QString& subtitle, std::function<void()> start, QWidget* parent)
    : QWidget(parent)
    , m_start(std::move(start))
{
    setObjectName(prefix + QStringLiteral("Entry"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(6, 4, 4, 4);
    line->setSpacing(8);

    auto* avatar = new QLabel(this);
    avatar->setObjectName(prefix + QStringLiteral("Avatar"));
    avatar->setFixedSize(avatarSize, avatarSize);
    avatar->setAlignment(Qt::AlignCenter);
    QPixmap picture;
    if (!imagePath.isEmpty() && imagePath != QLatin1String("null")) {
        picture = roundAvatar(imagePath, devicePixelRatioF());
    }
    // An image that cannot be read shows the symbol of an entry without one.
    avatar->setPixmap(picture.isNull()
            ? materialPixmap(QStringLiteral("fullscreen"), avatarSize - 8, themeColors().primary)
            : picture);
    avatar->setProperty("image", !picture.isNull());
    line->addWidget(avatar);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* titleLine = new ElidedLabel(title, this);
    titleLine->setObjectName(prefix + QStringLiteral("Title"));
    texts->addWidget(titleLine);
    auto* subtitleLine = new ElidedLabel(subtitle, this);
    subtitleLine->setObjectName(prefix + QStringLiteral("Subtitle"));
    subtitleLine->setFont(themeFont(smallTextSize));
    texts->addWidget(subtitleLine);
    line->addLayout(texts, 1);
}

QToolButton* ListEntry::add(QToolButton* button)
{
    static_cast<QHBoxLayout*>(layout())->addWidget(button);
    return button;
}

void ListEntry::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_start();
    }
}

SavedItemsPanel::SavedItemsPanel(const QString& prefix, const QString& title, QSize listSize, QWidget* parent)
    : QWidget(parent)
    , m_prefix(prefix)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* heading = new QHBoxLayout;
    m_heading = heading;
    heading->setSpacing(6);
    heading->addWidget(panelTitle(title, this));
    auto* add = iconButton(prefix + QStringLiteral("Add"), QStringLiteral("add"), 20, themeColors().primary,
        QStringLiteral("点击添加"), this);
    connect(add, &QToolButton::clicked, this, [this]() { addItem(); });
    heading->addWidget(add);
    heading->addStretch();
    layout->addLayout(heading);

    auto* card = new QWidget(this);
    auto* cardLayout = outlinedCard<QVBoxLayout>(card, QMargins(4, 4, 4, 4));
    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(prefix + QStringLiteral("ListArea"));
    scroll->setFixedSize(listSize);
    m_list = scrollingList(scroll);
    cardLayout->addWidget(scroll);
    layout->addWidget(card, 0, Qt::AlignLeft);
}

void SavedItemsPanel::addHeadingButton(QToolButton* button)
{
    // Before the stretch that ends the heading.
    m_heading->insertWidget(m_heading->count() - 1, button);
}

void SavedItemsPanel::showEvent(QShowEvent* event)
{
    if (!m_shown) {
        m_shown = true;
        readItems();
    }
    QWidget::showEvent(event);
}

void SavedItemsPanel::setLines(const QList<Line>& lines)
{
    if (m_rows) {
        m_rows->hide();
        m_rows->deleteLater();
    }
    m_rows = new QWidget(m_list->parentWidget());
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const Line& line : lines) {
        auto* entry = new ListEntry(m_prefix, line.image, line.title, line.subtitle, line.start, m_rows);
        connect(entry->add(iconButton(m_prefix + QStringLiteral("Edit"), QStringLiteral("edit"), 20,
                    themeColors().primary, QStringLiteral("编辑"), entry)),
            &QToolButton::clicked, this, line.edit);
        connect(entry->add(iconButton(m_prefix + QStringLiteral("Delete"), QStringLiteral("delete"), 20,
                    themeColors().primary, QStringLiteral("删除"), entry)),
            &QToolButton::clicked, this,
            [this, remove = line.remove]() { confirmDeleteDialog(this, remove); });
        rows->addWidget(entry);
    }
    m_list->insertWidget(0, m_rows);
}
