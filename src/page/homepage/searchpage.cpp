#include "page/homepage/searchpage.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/layout/router.h"
#include "searchengine/fileicon.h"
#include "searchengine/searchcontroller.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/commandgate.h"
#include "tools/paths.h"
#include "tools/qstartrunner.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int iconSize = 24;
constexpr int listHeight = 600;
// At least two lines of results stay in view.
constexpr int rowHeightMinimum = 2 * SearchResultList::rowHeight;
constexpr int topBarHeight = 80;
constexpr int sliderStops = 10;
constexpr double sliderFirst = 1;
constexpr double sliderStep = 49.9;

// The cells of a line: the key of the row shown there, its left edge and its width; a date is shown
// whole, in smaller text where the line's size does not hold it in two lines.
struct Cell {
    const char* key;
    int left;
    int width;
    bool whole = false;
};
constexpr int textLeft = iconSize + 10;
constexpr Cell cells[] = {
    { "filename", textLeft, 200 },
    { "path", textLeft + 200 + 10, 710 },
    { "size", textLeft + 200 + 10 + 710 + 5, 70 },
    { "edittime", textLeft + 200 + 10 + 710 + 5 + 70 + 10, 100, true },
    { "creattime", textLeft + 200 + 10 + 710 + 5 + 70 + 10 + 100 + 10, 100, true },
};

QPixmap rowIcon(const QString& name)
{
    // Kept per colour too: a change of the theme draws them anew.
    static QHash<QString, QPixmap> drawn;
    const QColor color = themeColors().primary;
    const QString key = name + color.name();
    auto it = drawn.constFind(key);
    if (it == drawn.constEnd()) {
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        it = drawn.insert(key, materialPixmap(name, iconSize, color, ratio));
    }
    return *it;
}

QLabel* fixedLabel(const QString& text, QWidget* parent, int width = -1, int fontSize = 0)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (width > 0) {
        label->setFixedWidth(width);
    }
    if (fontSize > 0) {
        QFont font = label->font();
        font.setPixelSize(fontSize);
        label->setFont(font);
    }
    return label;
}

} // namespace

double searchSliderValue(int stop)
{
    return sliderFirst + sliderStep * stop;
}

int searchSliderStop(double count)
{
    return std::clamp(int(std::lround((count - sliderFirst) / sliderStep)), 0, sliderStops);
}

QPixmap iconFind(const QString& fullPath)
{
    return rowIcon(fileIconName(fullPath));
}

SearchResultList::SearchResultList(std::shared_ptr<Clock> clock, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_clock(std::move(clock))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(false);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
    horizontalScrollBar()->setSingleStep(20);
}

void SearchResultList::setRows(QList<QVariantMap> rows)
{
    m_rows = std::move(rows);
    m_pressedRow = -1;
    updateScrollBars();
    viewport()->update();
}

void SearchResultList::scrollToTop()
{
    verticalScrollBar()->setValue(0);
}

int SearchResultList::rowAt(QPoint point) const
{
    const int y = point.y() + verticalScrollBar()->value();
    const int x = point.x() + horizontalScrollBar()->value();
    if (y < 0 || x < 0 || x >= contentWidth) {
        return -1;
    }
    const int row = y / rowHeight;
    return row < m_rows.size() ? row : -1;
}

QRect SearchResultList::rowRect(int row) const
{
    return QRect(-horizontalScrollBar()->value(), row * rowHeight - verticalScrollBar()->value(),
        contentWidth, rowHeight);
}

void SearchResultList::updateScrollBars()
{
    const QSize area = viewport()->size();
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setRange(0, std::max(0, int(m_rows.size()) * rowHeight - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - area.width()));
}

void SearchResultList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void SearchResultList::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const ColorScheme& colors = themeColors();
    const QRect dirty = event->rect();
    const int first = std::max(0, (dirty.top() + verticalScrollBar()->value()) / rowHeight);
    const int last
        = std::min(int(m_rows.size()) - 1, (dirty.bottom() + verticalScrollBar()->value()) / rowHeight);
    const int lineHeight = painter.fontMetrics().lineSpacing();
    QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (int row = first; row <= last; ++row) {
        const QVariantMap& values = m_rows[row];
        const QRect line = rowRect(row);
        if (row == m_pressedRow) {
            painter.fillRect(line, colors.surfaceVariant);
        }
        const bool isFile = values.value(QStringLiteral("isfile")).toBool();
        const QString icon = isFile ? fileIconName(values.value(QStringLiteral("fullpathname")).toString())
                                    : folderIconName();
        painter.drawPixmap(line.left(), line.top() + (rowHeight - iconSize) / 2, rowIcon(icon));
        painter.setPen(colors.onSurface);
        const int textTop = line.top() + (rowHeight - 2 * lineHeight) / 2;
        for (const Cell& cell : cells) {
            // Two lines at most, broken at a blank where there is one (a path has none).
            const QRectF box(line.left() + cell.left, textTop, cell.width, 2 * lineHeight);
            const QString text = values.value(QLatin1String(cell.key)).toString();
            painter.save();
            painter.setClipRect(box);
            if (cell.whole) {
                QFont font = painter.font();
                for (int size = font.pixelSize() - 1; size >= smallTextSize - 2
                     && painter.boundingRect(box, text, textOption).height() > box.height() + 0.5;
                     --size) {
                    font.setPixelSize(size);
                    painter.setFont(font);
                }
            }
            painter.drawText(box, text, textOption);
            painter.restore();
        }
        painter.fillRect(QRect(line.left(), line.bottom(), contentWidth, 1), colors.outlineVariant);
    }
}

void SearchResultList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressedRow = rowAt(event->position().toPoint());
    m_pressPoint = event->position().toPoint();
    m_longPressFired = false;
    ++m_press;
    viewport()->update();
    if (m_pressedRow >= 0) {
        startDetached(watchPress(m_press), "long press");
    }
}

void SearchResultList::mouseMoveEvent(QMouseEvent* event)
{
    // A press that moves away is no click and no long press.
    if (m_pressedRow >= 0 && (event->position().toPoint() - m_pressPoint).manhattanLength() > 10) {
        m_pressedRow = -1;
        viewport()->update();
    }
}

void SearchResultList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int row = m_pressedRow;
    m_pressedRow = -1;
    ++m_press;
    viewport()->update();
    if (row >= 0 && !m_longPressFired && rowAt(event->position().toPoint()) == row) {
        Q_EMIT clicked(row);
    }
}

QCoro::Task<void> SearchResultList::watchPress(int press)
{
    QPointer<SearchResultList> self(this);
    std::shared_ptr<Clock> clock = m_clock;
    co_await clock->sleep(longPress);
    if (!self || self->m_press != press || self->m_pressedRow < 0) {
        co_return;
    }
    self->m_longPressFired = true;
    Q_EMIT self->longPressed(self->m_pressedRow);
}

SearchPage::SearchPage(QString openingText, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::put<SearchController>(
          SearchController::tag, joinPath({ programPaths().workDir, QStringLiteral("Everything64.dll") })))
{
    setObjectName(QStringLiteral("searchPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    auto* header = buildHeader();
    layout->addWidget(header);
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("searchDivider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    m_list = new SearchResultList(clock, this);
    m_list->setObjectName(QStringLiteral("searchResults"));
    m_list->setMaximumWidth(SearchResultList::contentWidth);
    // 600 high where there is room; in a smaller window it takes what is left, so that its last lines
    // and its sideways scroll bar stay inside the window.
    m_list->setMaximumHeight(listHeight);
    m_list->setMinimumHeight(rowHeightMinimum);
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_list, 1);
    // In a narrow window the titles scroll sideways with the lines, so that each stays over its column.
    connect(m_list->horizontalScrollBar(), &QScrollBar::valueChanged, header->horizontalScrollBar(),
        &QScrollBar::setValue);
    layout->addStretch();

    m_field->setText(openingText);
    connect(m_list, &SearchResultList::clicked, this,
        [this](int row) { openRow(row, QStringLiteral("fullpathname")); });
    connect(m_list, &SearchResultList::longPressed, this,
        [this](int row) { openRow(row, QStringLiteral("path")); });
    connect(m_controller, &SearchController::scrollToTop, m_list, &SearchResultList::scrollToTop);
    bindUpdates(this, m_controller, { SearchController::pageId }, [this]() { refresh(); });
    refresh();
    startDetached(firstSearch(std::move(clock), std::move(openingText)), "first search");
}

// The controller belongs to the page: the next opening starts afresh.
SearchPage::~SearchPage()
{
    if (Registry::tryFind<SearchController>(SearchController::tag) == m_controller) {
        Registry::remove<SearchController>(SearchController::tag);
    }
}

QWidget* SearchPage::buildTopBar()
{
    const ColorScheme& colors = themeColors();
    auto* bar = new QWidget(this);
    bar->setFixedHeight(topBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("searchBack"));
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), 24, colors.onSurface));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(QStringLiteral("返回"));
    back->setProperty("pageBack", true);
    connect(back, &QToolButton::clicked, this, [this]() { Router::instance().close(Layer::of(this)); });
    row->addWidget(back);

    row->addWidget(fixedLabel(QStringLiteral("快速命令:"), bar));
    m_field = new QLineEdit(bar);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setFixedWidth(400);
    // Filled and outlined with round corners, as the command bar's field.
    m_field->setProperty("commandField", true);
    QAction* clear = m_field->addAction(
        materialIcon(QStringLiteral("close"), 18, colors.onSurfaceVariant), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("searchClear"));
    connect(clear, &QAction::triggered, m_field, &QLineEdit::clear);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchPage::enter);
    row->addWidget(m_field);

    m_limit = new QCheckBox(bar);
    m_limit->setObjectName(QStringLiteral("searchLimit"));
    connect(m_limit, &QCheckBox::toggled, this, [this](bool on) { m_controller->setLimitEnabled(on); });
    row->addWidget(m_limit);
    row->addWidget(fixedLabel(QStringLiteral("最大数量:"), bar, -1, 16));

    m_slider = new QSlider(Qt::Horizontal, bar);
    m_slider->setObjectName(QStringLiteral("searchSlider"));
    // In tenths, so that it shows the count between two stops (100 before it is first moved);
    // a move lands on the nearest stop.
    m_slider->setRange(int(sliderFirst * 10), int(searchSliderValue(sliderStops) * 10));
    m_slider->setSingleStep(int(sliderStep * 10));
    m_slider->setPageStep(int(sliderStep * 10));
    m_slider->setTickInterval(int(sliderStep * 10));
    m_slider->setTickPosition(QSlider::TicksBelow);
    // Narrower in a narrow window, so that the bar still fits.
    m_slider->setMinimumWidth(120);
    m_slider->setMaximumWidth(300);
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_slider, &QSlider::valueChanged, this, [this](int tenths) {
        m_controller->setMaxCount(searchSliderValue(searchSliderStop(tenths / 10.0)));
    });
    row->addWidget(m_slider);
    m_count = fixedLabel(QString(), bar, 40);
    m_count->setObjectName(QStringLiteral("searchCount"));
    row->addWidget(m_count);
    row->addStretch();
    return bar;
}

QScrollArea* SearchPage::buildHeader()
{
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMaximumWidth(SearchResultList::contentWidth);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("searchHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    const std::pair<const char*, int> titles[] = {
        { "名称", 240 },
        { "路径", 715 },
        { "大小(MB)", 80 },
        { "最后修改时间", 100 },
        { "创建时间", 110 },
    };
    bool first = true;
    for (const auto& [title, width] : titles) {
        if (!first) {
            row->addWidget(fixedLabel(QStringLiteral("|"), header));
        }
        first = false;
        QLabel* label = fixedLabel(QString::fromUtf8(title), header, width);
        label->setAlignment(Qt::AlignCenter);
        row->addWidget(label);
    }
    row->addStretch();
    // As wide as the lines: in a narrow window it is cut and scrolled, never squeezed.
    header->setFixedSize(std::max(header->sizeHint().width(), int(SearchResultList::contentWidth)),
        header->sizeHint().height());
    setScrollContent(area, header);
    area->setFixedHeight(header->height());
    return area;
}

void SearchPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The layer that shows the page takes the focus as it opens; the field is to have it.
    if (Layer* layer = Layer::of(this)) {
        layer->setFocusProxy(m_field);
    }
    m_field->setFocus(Qt::OtherFocusReason);
}

void SearchPage::refresh()
{
    {
        const QSignalBlocker blockBox(m_limit);
        const QSignalBlocker blockSlider(m_slider);
        m_limit->setChecked(m_controller->limitEnabled);
        m_slider->setEnabled(m_controller->limitEnabled);
        m_slider->setValue(int(std::lround(m_controller->maxCount * 10)));
    }
    m_count->setText(QString::number(SearchController::roundedCount(m_controller->maxCount)));
    m_list->setRows(m_controller->resultRows);
}

void SearchPage::enter()
{
    commandGate(Context(this), m_field->text(),
        [this](const QString& text) { startDetached(m_controller->searchrun(text), "search"); });
}

void SearchPage::openRow(int row, const QString& key)
{
    if (row < 0 || row >= m_controller->resultRows.size()) {
        return;
    }
    const QString target = m_controller->resultRows[row].value(key).toString();
    startDetached(qStartRunner(Context(this), target, QString()), "open search result");
}

QCoro::Task<void> SearchPage::firstSearch(std::shared_ptr<Clock> clock, QString text)
{
    QPointer<SearchPage> self(this);
    co_await clock->sleep(std::chrono::seconds(2));
    if (!self) {
        co_return;
    }
    co_await self->m_controller->searchrun(std::move(text));
}

QCoro::Task<void> openSearchPage(QString text)
{
    co_await Router::instance().push(QStringLiteral("/searchpage"), text);
}
