#include "page/layout/listentry.h"

#include "page/layout/buttons.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/textpieces.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/rowlistmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace {

constexpr int avatarSize = 36;
// An icon button as the theme draws one: the icon, its padding and the style's margin.
constexpr int buttonIconSize = 20;
constexpr int buttonSize = 31;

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

// Where the two lines of a row stand (top and height, from the row's top) and how high the row is,
// as the row of labels the lists were made of lays them out: an empty text takes no height, and the
// room left is shared as that layout shares it. Measured once for each of the four cases.
struct TwoLines {
    int height;
    int titleTop, titleHeight;
    int subtitleTop, subtitleHeight;
};
const TwoLines& twoLines(bool titleEmpty, bool subtitleEmpty)
{
    static std::array<std::optional<TwoLines>, 4> measured;
    std::optional<TwoLines>& slot = measured[(titleEmpty ? 2 : 0) + (subtitleEmpty ? 1 : 0)];
    if (!slot) {
        QWidget row;
        auto* line = new QHBoxLayout(&row);
        line->setContentsMargins(6, 4, 4, 4);
        line->setSpacing(8);
        auto* avatar = new QLabel(&row);
        avatar->setFixedSize(avatarSize, avatarSize);
        line->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new ElidedLabel(titleEmpty ? QString() : QStringLiteral("x"), &row);
        texts->addWidget(title);
        auto* subtitle = new ElidedLabel(subtitleEmpty ? QString() : QStringLiteral("x"), &row);
        subtitle->setFont(themeFont(smallTextSize));
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        for (const char* icon : { "edit", "delete" }) {
            line->addWidget(iconButton({}, QString::fromLatin1(icon), buttonIconSize, Qt::black, {}, &row));
        }
        const int height = line->sizeHint().height();
        line->setGeometry(QRect(0, 0, 300, height));
        slot = TwoLines { height, title->y(), title->height(), subtitle->y(), subtitle->height() };
    }
    return *slot;
}

const TwoLines& linesOf(const QModelIndex& index)
{
    const int empty = index.data(RowListModel::EmptyTextsRole).toInt();
    return twoLines(empty & 1, empty & 2);
}

bool hasImage(const QString& path)
{
    return !path.isEmpty() && path != QLatin1String("null");
}

} // namespace

class SavedItemsView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(SavedItemsView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_titleFont(themeFont(bodyTextSize))
        , m_subtitleFont(themeFont(smallTextSize))
        , m_symbol(materialPixmap(QStringLiteral("fullscreen"), avatarSize - 8, themeColors().primary))
    {
        for (const Button& button : view->m_buttons) {
            m_icons.append(materialPixmap(button.icon, buttonIconSize, button.color, ratio()));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const Look& look = m_view->m_look;
        return { 0, m_view->rowHeightOf(index) + look.rowSpacing };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& colors = themeColors();
        const Look& look = m_view->m_look;
        const QRect row = option.rect.adjusted(0, 0, 0, -look.rowSpacing);
        const Pieces pieces = m_view->piecesOf(index, option.rect);
        const QPoint hover = m_view->m_hover;
        const bool hovered = row.contains(hover);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (look.hoverFill && hovered) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colors.primaryContainer);
            painter->drawRoundedRect(QRectF(row), 12, 12);
        }
        // Where the keyboard is, when it is in the list.
        if (m_view->hasFocus() && index == m_view->currentIndex()) {
            painter->setPen(QPen(colors.primary, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        if (look.avatar) {
            const QPixmap picture = m_view->avatarOf(index.row());
            drawCentred(painter, pieces.avatar, picture.isNull() ? m_symbol : picture);
        }
        painter->setPen(colors.onSurface);
        painter->setFont(m_titleFont);
        const QString title = index.data(Qt::DisplayRole).toString();
        painter->drawText(pieces.title, int(look.titleAlignment | Qt::AlignVCenter) | Qt::TextSingleLine,
            painter->fontMetrics().elidedText(title, Qt::ElideRight, pieces.title.width()));
        if (look.subtitle) {
            painter->setFont(m_subtitleFont);
            const QString subtitle = index.data(RowListModel::SubtitleRole).toString();
            painter->drawText(pieces.subtitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                painter->fontMetrics().elidedText(subtitle, Qt::ElideRight, pieces.subtitle.width()));
        }
        for (qsizetype i = 0; i < pieces.buttons.size(); ++i) {
            const QRect box = pieces.buttons[i];
            if (box.contains(hover)) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(colors.primaryContainer);
                const qreal radius = std::min(16.0, box.height() / 2.0);
                painter->drawRoundedRect(QRectF(box), radius, radius);
            }
            drawCentred(painter, box, m_icons[i]);
        }
        painter->restore();
    }

private:
    // Drawn for the screen's pixels, as a button's icon is: one pixel of the pixmap to one of the screen.
    static qreal ratio() { return qApp ? qApp->devicePixelRatio() : 1.0; }
    // A pixmap centred in a box, on whole pixels.
    static void drawCentred(QPainter* painter, const QRect& box, const QPixmap& pixmap)
    {
        const QSize size = pixmap.deviceIndependentSize().toSize();
        painter->drawPixmap(QPoint(box.left() + (box.width() - size.width()) / 2,
                                box.top() + (box.height() - size.height()) / 2),
            pixmap);
    }

    SavedItemsView* m_view;
    QFont m_titleFont;
    QFont m_subtitleFont;
    QPixmap m_symbol;
    QList<QPixmap> m_icons;
};

SavedItemsView::SavedItemsView(RowListModel* model, Look look, QList<Button> buttons, QWidget* parent)
    : QListView(parent)
    , m_rows(model)
    , m_look(look)
    , m_buttons(std::move(buttons))
{
    // Set before the model is: a change of the scroll mode lays out the rows it has.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(20);
    // Rows of one line have one height: the view lays out 10,000 of them without asking each one. Two
    // lines shrink where a text is empty, as a row of labels does.
    setUniformItemSizes(!m_look.subtitle);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new Delegate(this));
    setModel(model);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The card behind shows through, as behind the lines of a scroll area.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // A click does not take the keyboard: the focus mark shows only for the keyboard's user.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    connect(model, &QAbstractItemModel::modelReset, this, [this]() { m_pictures.clear(); });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](
            const QModelIndex& first, const QModelIndex& last) { forgetPictures(first.row(), last.row()); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { forgetPictures(first, last); });
}

void SavedItemsView::forgetPictures(int first, int last)
{
    // A changed or new row reads its image again: the file may have changed meanwhile.
    for (int row = first; row <= last && row < m_rows->rowCount(); ++row) {
        m_pictures.remove(m_rows->data(m_rows->index(row), RowListModel::ImageRole).toString());
    }
}

QPixmap SavedItemsView::avatarOf(int row) const
{
    if (!m_look.avatar || row < 0 || row >= m_rows->rowCount()) {
        return {};
    }
    const QString path = m_rows->data(m_rows->index(row), RowListModel::ImageRole).toString();
    if (!hasImage(path)) {
        return {};
    }
    auto it = m_pictures.constFind(path);
    if (it == m_pictures.constEnd()) {
        it = m_pictures.insert(path, readRoundAvatar(path, devicePixelRatioF()));
    }
    return *it;
}

int SavedItemsView::rowHeightOf(const QModelIndex& index) const
{
    if (!m_look.subtitle) {
        return m_look.rowHeight;
    }
    return linesOf(index).height;
}

SavedItemsView::Pieces SavedItemsView::piecesOf(const QModelIndex& index, const QRect& cell) const
{
    Pieces pieces;
    const QRect rowRect(cell.left(), cell.top(), cell.width(), cell.height() - m_look.rowSpacing);
    const QRect content = rowRect.marginsRemoved(m_look.margins);
    int right = content.right() + 1;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const int height = std::min(buttonSize, content.height());
        pieces.buttons.prepend(
            QRect(right - buttonSize, content.top() + (content.height() - height) / 2, buttonSize, height));
        right -= buttonSize + (i + 1 < m_buttons.size() ? m_look.spacing : 0);
    }
    int left = content.left();
    if (m_look.avatar) {
        pieces.avatar
            = QRect(left, content.top() + (content.height() - avatarSize) / 2, avatarSize, avatarSize);
        left += avatarSize + m_look.spacing;
    }
    if (!m_buttons.isEmpty()) {
        right -= m_look.spacing;
    }
    const int width = std::max(0, right - left);
    if (!m_look.subtitle) {
        pieces.title = QRect(left, content.top(), width, content.height());
        return pieces;
    }
    const TwoLines& lines = linesOf(index);
    pieces.title = QRect(left, rowRect.top() + lines.titleTop, width, lines.titleHeight);
    pieces.subtitle = QRect(left, rowRect.top() + lines.subtitleTop, width, lines.subtitleHeight);
    return pieces;
}

QRect SavedItemsView::buttonRect(int row, int button) const
{
    const QModelIndex index = m_rows->index(row);
    return piecesOf(index, visualRect(index)).buttons.value(button);
}

int SavedItemsView::buttonAt(const QModelIndex& index, QPoint point) const
{
    if (!index.isValid()) {
        return -1;
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (buttonRect(index.row(), i).contains(point)) {
            return i;
        }
    }
    return -1;
}

QString SavedItemsView::toolTipAt(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        return {};
    }
    if (const int button = buttonAt(index, point); button >= 0) {
        return m_buttons[button].toolTip;
    }
    const Pieces pieces = piecesOf(index, visualRect(index));
    if (pieces.title.contains(point)) {
        return index.data(Qt::DisplayRole).toString();
    }
    if (m_look.subtitle && pieces.subtitle.contains(point)) {
        return index.data(RowListModel::SubtitleRole).toString();
    }
    return {};
}

void SavedItemsView::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    m_pressed = indexAt(point);
    m_pressedButton = buttonAt(m_pressed, point);
}

void SavedItemsView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressed.isValid()) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const QModelIndex released = indexAt(point);
    const int row = m_pressed.row();
    const int pressedButton = m_pressedButton;
    const bool same = released == QModelIndex(m_pressed);
    m_pressed = QPersistentModelIndex();
    m_pressedButton = -1;
    // A press and release on the same row (on the same button) is its click.
    if (!same || buttonAt(released, point) != pressedButton) {
        return;
    }
    if (pressedButton >= 0) {
        m_buttons[pressedButton].action(row);
    } else if (m_start && m_look.clickStarts) {
        m_start(row);
    }
}

void SavedItemsView::setHover(QPoint point)
{
    if (point == m_hover) {
        return;
    }
    const QModelIndex before = indexAt(m_hover);
    m_hover = point;
    const QModelIndex now = indexAt(point);
    // The row left and the row entered lose and take the marks of the mouse.
    if (before.isValid()) {
        viewport()->update(visualRect(before));
    }
    if (now.isValid()) {
        viewport()->update(visualRect(now));
    }
    const bool clickable = now.isValid() && ((m_start && m_look.clickStarts) || buttonAt(now, point) >= 0);
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SavedItemsView::mouseMoveEvent(QMouseEvent* event)
{
    setHover(event->position().toPoint());
    QListView::mouseMoveEvent(event);
}

void SavedItemsView::leaveEvent(QEvent* event)
{
    setHover({ -1, -1 });
    QListView::leaveEvent(event);
}

bool SavedItemsView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    if (event->type() == QEvent::Leave) {
        setHover({ -1, -1 });
    }
    return QListView::viewportEvent(event);
}

void SavedItemsView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_start) {
            m_start(current.row());
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            QApplication::clipboard()->setText(current.data(Qt::DisplayRole).toString());
            return;
        }
        for (const Button& button : std::as_const(m_buttons)) {
            if (button.key != 0 && event->key() == button.key && event->modifiers() == Qt::NoModifier) {
                button.action(current.row());
                return;
            }
        }
    }
    QListView::keyPressEvent(event);
}

void confirmRowDelete(QWidget* context, const RowListModel* model, int row,
    std::function<void(QVariant id, DialogLayer* dialog)> remove)
{
    if (row < 0 || row >= model->rowCount()) {
        return;
    }
    const QVariant id = model->data(model->index(row), RowListModel::IdRole);
    confirmDeleteDialog(
        context, [id, remove = std::move(remove)](DialogLayer* dialog) { remove(id, dialog); });
}

SavedItemsPanel::SavedItemsPanel(const QString& prefix, const QString& title, QSize listSize, QWidget* parent)
    : QWidget(parent)
    , m_prefix(prefix)
    , m_title(title)
    , m_listSize(listSize)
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

    m_card = new QWidget(this);
    outlinedCard<QVBoxLayout>(m_card, QMargins(4, 4, 4, 4));
    layout->addWidget(m_card, 0, Qt::AlignLeft);
}

void SavedItemsPanel::setRows(RowListModel* model)
{
    const QColor color = themeColors().primary;
    m_view = new SavedItemsView(model, {},
        {
            { QStringLiteral("edit"), QStringLiteral("编辑"), color, [this](int row) { editItem(row); } },
            { QStringLiteral("delete"), QStringLiteral("删除"), color,
                [this, model](int row) {
                    confirmRowDelete(this, model, row,
                        [self = QPointer<SavedItemsPanel>(this)](QVariant id, DialogLayer* dialog) {
                            if (self) {
                                self->removeItem(std::move(id), dialog);
                            }
                        });
                },
                Qt::Key_Delete },
        },
        m_card);
    m_view->setObjectName(m_prefix + QStringLiteral("ListArea"));
    m_view->setAccessibleName(m_title);
    m_view->setFixedSize(m_listSize);
    m_view->setStart([this](int row) { startItem(row); });
    m_card->layout()->addWidget(m_view);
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
