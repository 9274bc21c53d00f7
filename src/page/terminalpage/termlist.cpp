#include "page/terminalpage/termlist.h"

#include "page/layout/binding.h"
#include "page/layout/buttons.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/textpieces.h"
#include "page/terminalpage/termedit.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int avatarSize = 36;
constexpr int listWidth = 520;
constexpr int listHeight = 260;

// The image at the path, cut into a circle; a null pixmap when it cannot be read. Read at the size it is
// shown, so a large photo costs little.
QPixmap roundAvatar(const QString& path, qreal ratio)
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

// One saved login: avatar, name, "protocol://user@ip:port", edit and delete; a click elsewhere starts it.
class TermEntry : public QWidget {
public:
    TermEntry(const Row& row, QWidget* parent, std::function<void()> start)
        : QWidget(parent)
        , m_start(std::move(start))
    {
        setObjectName(QStringLiteral("termEntry"));
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(6, 4, 4, 4);
        line->setSpacing(8);

        auto* avatar = new QLabel(this);
        avatar->setObjectName(QStringLiteral("termAvatar"));
        avatar->setFixedSize(avatarSize, avatarSize);
        avatar->setAlignment(Qt::AlignCenter);
        const QString icon = textOf(row, QStringLiteral("icon"));
        QPixmap picture;
        if (!icon.isEmpty() && icon != QLatin1String("null")) {
            picture = roundAvatar(icon, devicePixelRatioF());
        }
        // An image that cannot be read shows the symbol of an entry without one.
        avatar->setPixmap(picture.isNull()
                ? materialPixmap(QStringLiteral("fullscreen"), avatarSize - 8, themeColors().primary)
                : picture);
        avatar->setProperty("image", !picture.isNull());
        line->addWidget(avatar);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new ElidedLabel(textOf(row, QStringLiteral("name")), this);
        title->setObjectName(QStringLiteral("termTitle"));
        texts->addWidget(title);
        QString subtitle;
        for (const char* column : { "protocol", "://", "username", "@", "ip", ":", "port" }) {
            const bool isColumn = QChar::fromLatin1(column[0]).isLetter();
            subtitle += isColumn ? textOf(row, QString::fromLatin1(column)) : QString::fromLatin1(column);
        }
        auto* sub = new ElidedLabel(subtitle, this);
        sub->setObjectName(QStringLiteral("termSubtitle"));
        sub->setFont(themeFont(smallTextSize));
        texts->addWidget(sub);
        line->addLayout(texts, 1);
    }

    QToolButton* add(QToolButton* button)
    {
        static_cast<QHBoxLayout*>(layout())->addWidget(button);
        return button;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_start();
        }
    }

private:
    std::function<void()> m_start;
};

QCoro::Task<void> deleteAndClose(QVariant id, QPointer<DialogLayer> dialog)
{
    auto* controller = Registry::find<TerminalController>(TerminalController::tag);
    auto remove = controller->deleteLogin(std::move(id));
    co_await std::move(remove);
    if (dialog) {
        dialog->dismiss();
    }
}

} // namespace

TermList::TermList(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::find<TerminalController>(TerminalController::tag))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(panelTitle(QStringLiteral("登录配置收藏夹"), this));
    auto* add = iconButton(QStringLiteral("termAdd"), QStringLiteral("add"), 20, themeColors().primary,
        QStringLiteral("点击添加"), this);
    connect(add, &QToolButton::clicked, this,
        [this]() { startDetached(m_controller->addLogin(Context(this)), "saved login add"); });
    heading->addWidget(add);
    heading->addStretch();
    layout->addLayout(heading);

    auto* card = new QWidget(this);
    auto* cardLayout = outlinedCard<QVBoxLayout>(card, QMargins(4, 4, 4, 4));
    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("termListArea"));
    scroll->setFixedSize(listWidth, listHeight);
    m_list = scrollingList(scroll);
    cardLayout->addWidget(scroll);
    layout->addWidget(card, 0, Qt::AlignLeft);

    bindUpdates(this, m_controller, { QStringLiteral("termcoleection") }, [this]() { refresh(); });
    refresh();
}

void TermList::showEvent(QShowEvent* event)
{
    if (!m_shown) {
        m_shown = true;
        startDetached(m_controller->initTermDataList(), "saved logins read");
    }
    QWidget::showEvent(event);
}

void TermList::refresh()
{
    if (m_rows) {
        m_rows->hide();
        m_rows->deleteLater();
    }
    m_rows = new QWidget(m_list->parentWidget());
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    const QList<Row>& list = m_controller->termList;
    for (int at = 0; at < list.size(); ++at) {
        const Row row = list[at];
        auto* entry
            = new TermEntry(row, m_rows, [this, row]() { m_controller->startFavourite(Context(this), row); });
        connect(entry->add(iconButton(QStringLiteral("termEdit"), QStringLiteral("edit"), 20,
                    themeColors().primary, QStringLiteral("编辑"), entry)),
            &QToolButton::clicked, this, [this, at]() { termEditWindow(this, at); });
        const QVariant id = row.value(QStringLiteral("id"));
        connect(entry->add(iconButton(QStringLiteral("termDelete"), QStringLiteral("delete"), 20,
                    themeColors().primary, QStringLiteral("删除"), entry)),
            &QToolButton::clicked, this, [this, id]() {
                confirmDeleteDialog(this, [id](DialogLayer* dialog) {
                    startDetached(deleteAndClose(id, QPointer<DialogLayer>(dialog)), "saved login delete");
                });
            });
        rows->addWidget(entry);
    }
    m_list->insertWidget(0, m_rows);
}
