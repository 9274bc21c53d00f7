#include "page/homepage/searchpage.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/layout/router.h"
#include "searchengine/fileicon.h"
#include "searchengine/searchcontroller.h"
#include "searchengine/searchresultmodel.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/commandgate.h"
#include "tools/paths.h"
#include "tools/qstartrunner.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int rowIconSize = 24;
constexpr int listHeight = 600;
// At least two lines of results stay in view.
constexpr int rowHeightMinimum = 2 * SearchResultList::rowHeight;
constexpr int topBarHeight = 80;
constexpr int sliderStops = 10;
constexpr double sliderFirst = 1;
constexpr double sliderStep = 49.9;

constexpr int textLeft = rowIconSize + 10;

QPixmap rowIcon(const QString& name, int size = rowIconSize)
{
    // Kept per size and colour: a change of the theme draws them anew.
    static QHash<QString, QPixmap> drawn;
    const QColor color = themeColors().primary;
    const QString key = name + u'/' + QString::number(size) + color.name();
    auto it = drawn.constFind(key);
    if (it == drawn.constEnd()) {
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        it = drawn.insert(key, materialPixmap(name, size, color, ratio));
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

namespace {

// The controller's sort key of a table column, or none for the icon and the folder.
std::optional<SearchController::SortColumn> sortColumnOf(int column)
{
    switch (column) {
    case SearchResultModel::NameColumn:
        return SearchController::SortColumn::Name;
    case SearchResultModel::SizeColumn:
        return SearchController::SortColumn::Size;
    case SearchResultModel::ModifiedColumn:
        return SearchController::SortColumn::Modified;
    case SearchResultModel::CreatedColumn:
        return SearchController::SortColumn::Created;
    default:
        return std::nullopt;
    }
}

int sortedColumn(SearchController::SortColumn column)
{
    switch (column) {
    case SearchController::SortColumn::Size:
        return SearchResultModel::SizeColumn;
    case SearchController::SortColumn::Modified:
        return SearchResultModel::ModifiedColumn;
    case SearchController::SortColumn::Created:
        return SearchResultModel::CreatedColumn;
    default:
        return SearchResultModel::NameColumn;
    }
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

namespace {

// The width of each column's text: the rest of the column is the gap before the next.
constexpr int textWidths[] = { rowIconSize, 200, 710, 70, 100, 100 };
constexpr int columnWidths[]
    = { textLeft, 210, 715, 80, 110, SearchResultList::contentWidth - textLeft - 210 - 715 - 80 - 110 };
// The titles' widths, laid out from the start of the line with a "|" between two.
constexpr int titleWidths[] = { 0, 240, 715, 80, 100, 110 };

} // namespace

class SearchResultList::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(SearchResultList* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return { columnWidths[index.column()], rowHeight };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& colors = themeColors();
        const QRect cell = option.rect;
        const int column = index.column();
        painter->save();
        if (index.row() == m_list->m_pressedRow) {
            painter->fillRect(cell, colors.surfaceVariant);
        }
        const QVariantMap row = index.data(SearchResultModel::RowRole).toMap();
        if (column == SearchResultModel::IconColumn) {
            const bool isFile = row.value(QStringLiteral("isfile")).toBool();
            const QString icon = isFile ? fileIconName(row.value(QStringLiteral("fullpathname")).toString())
                                        : folderIconName();
            painter->drawPixmap(cell.left(), cell.top() + (rowHeight - rowIconSize) / 2, rowIcon(icon));
        } else {
            // Two lines at most, broken at a blank where there is one (a path has none).
            painter->setPen(colors.onSurface);
            painter->setFont(option.font);
            const int lineHeight = painter->fontMetrics().lineSpacing();
            const QRectF box(cell.left(), cell.top() + (rowHeight - 2 * lineHeight) / 2, textWidths[column],
                2 * lineHeight);
            QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
            textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            const QString text = index.data(Qt::DisplayRole).toString();
            // A date is shown whole: in smaller text where its two lines do not hold it.
            if (column == SearchResultModel::ModifiedColumn || column == SearchResultModel::CreatedColumn) {
                QFont font = option.font;
                for (int size = font.pixelSize() - 1; size >= smallTextSize - 2
                     && painter->boundingRect(box, text, textOption).height() > box.height() + 0.5;
                     --size) {
                    font.setPixelSize(size);
                    painter->setFont(font);
                }
            }
            painter->setClipRect(box);
            painter->drawText(box, text, textOption);
            painter->setClipping(false);
        }
        painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), colors.outlineVariant);
        // Where the keyboard is, when it is in the table: a line above and below the current row.
        if (m_list->hasFocus() && index.row() == m_list->currentIndex().row()) {
            painter->fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), colors.primary);
            painter->fillRect(QRect(cell.left(), cell.bottom() - 1, cell.width(), 2), colors.primary);
        }
        painter->restore();
    }

private:
    SearchResultList* m_list;
};

// The titles as the page has always shown them: centred in their widths from the start of the line,
// "|" between two, over a thin divider. The sections under them are the columns, for a click to sort.
class SearchResultList::Header : public QHeaderView {
public:
    explicit Header(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setObjectName(QStringLiteral("searchHeader"));
        setSectionsClickable(true);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setMinimumSectionSize(0);
        setStretchLastSection(false);
    }

    // As the line of titles always was: a line of text with a margin of 4 above and below, over the
    // divider.
    QSize sizeHint() const override { return { contentWidth, textHeight() + 8 + 1 }; }

    QRect titleRect(int column) const
    {
        const int separator = fontMetrics().horizontalAdvance(QStringLiteral("|"));
        int x = -offset();
        for (int c = SearchResultModel::NameColumn; c < SearchResultModel::ColumnCount; ++c) {
            if (c > SearchResultModel::NameColumn) {
                x += separator;
            }
            if (c == column) {
                return QRect(x, 4, titleWidths[c], textHeight());
            }
            x += titleWidths[c];
        }
        return {};
    }

    void showSort(int column, Qt::SortOrder order)
    {
        m_sortColumn = column;
        m_sortOrder = order;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        const ColorScheme& colors = themeColors();
        painter.setPen(colors.onSurface);
        const int separator = fontMetrics().horizontalAdvance(QStringLiteral("|"));
        for (int c = SearchResultModel::NameColumn; c < SearchResultModel::ColumnCount; ++c) {
            const QRect title = titleRect(c);
            if (c > SearchResultModel::NameColumn) {
                painter.drawText(QRect(title.left() - separator, title.top(), separator, title.height()),
                    Qt::AlignCenter, QStringLiteral("|"));
            }
            const QString text = model() ? model()->headerData(c, Qt::Horizontal).toString() : QString();
            painter.drawText(title, Qt::AlignCenter, text);
            // The order chosen, beside its title; the engine's name order needs no mark.
            const bool marked = c == m_sortColumn
                && !(c == SearchResultModel::NameColumn && m_sortOrder == Qt::AscendingOrder);
            if (marked) {
                const QString arrow = m_sortOrder == Qt::AscendingOrder ? QStringLiteral("arrow_upward")
                                                                        : QStringLiteral("arrow_downward");
                const int textRight = title.center().x() + fontMetrics().horizontalAdvance(text) / 2;
                painter.drawPixmap(textRight + 2, title.center().y() - 7, rowIcon(arrow, 14));
            }
        }
        painter.fillRect(QRect(0, height() - 1, width(), 1), colors.outlineVariant);
    }

private:
    int textHeight() const { return QLabel(QStringLiteral("名称")).sizeHint().height(); }

    int m_sortColumn = SearchResultModel::NameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

SearchResultList::SearchResultList(SearchResultModel* model, std::shared_ptr<Clock> clock, QWidget* parent)
    : QTableView(parent)
    , m_clock(std::move(clock))
    , m_header(new Header(this))
{
    setHorizontalHeader(m_header);
    m_header->setFixedHeight(m_header->sizeHint().height());
    setModel(model);
    setItemDelegate(new Delegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(0);
    for (int column = 0; column < SearchResultModel::ColumnCount; ++column) {
        m_header->resizeSection(column, columnWidths[column]);
    }
    setShowGrid(false);
    setWordWrap(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCornerButtonEnabled(false);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
    horizontalScrollBar()->setSingleStep(20);
    connect(m_header, &QHeaderView::sectionClicked, this, &SearchResultList::sortRequested);
}

QRect SearchResultList::titleRect(int column) const
{
    return m_header->titleRect(column);
}

void SearchResultList::showSort(int column, Qt::SortOrder order)
{
    m_header->showSort(column, order);
}

int SearchResultList::rowAt(QPoint point) const
{
    const int x = point.x() + horizontalScrollBar()->value();
    if (x < 0 || x >= contentWidth) {
        return -1;
    }
    return indexAt(QPoint(std::min(point.x(), columnViewportPosition(0) + contentWidth - 1), point.y()))
        .row();
}

QRect SearchResultList::rowRect(int row) const
{
    return QRect(columnViewportPosition(0), rowViewportPosition(row), contentWidth, rowHeight);
}

QMenu* SearchResultList::menuFor(int row, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    connect(menu->addAction(QStringLiteral("打开")), &QAction::triggered, this,
        [this, row]() { Q_EMIT openRequested(row); });
    connect(menu->addAction(QStringLiteral("打开所在文件夹")), &QAction::triggered, this,
        [this, row]() { Q_EMIT openFolderRequested(row); });
    const QString path = model()
                             ->index(row, 0)
                             .data(SearchResultModel::RowRole)
                             .toMap()
                             .value(QStringLiteral("fullpathname"))
                             .toString();
    connect(menu->addAction(QStringLiteral("复制路径")), &QAction::triggered, this,
        [path]() { QGuiApplication::clipboard()->setText(path); });
    return menu;
}

void SearchResultList::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard, the menu of the current row beside it.
    const bool byMouse = event->reason() == QContextMenuEvent::Mouse;
    const int row = byMouse ? rowAt(event->pos()) : currentIndex().row();
    if (row < 0) {
        return;
    }
    const QPoint at = byMouse ? event->globalPos() : viewport()->mapToGlobal(rowRect(row).center());
    QMenu* menu = menuFor(row, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

void SearchResultList::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && row >= 0) {
        if (event->modifiers() & Qt::ControlModifier) {
            Q_EMIT openFolderRequested(row);
        } else {
            Q_EMIT openRequested(row);
        }
        return;
    }
    QTableView::keyPressEvent(event);
}

void SearchResultList::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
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
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int row = m_pressedRow;
    m_pressedRow = -1;
    ++m_press;
    viewport()->update();
    if (row >= 0 && !m_longPressFired && rowAt(event->position().toPoint()) == row) {
        Q_EMIT openRequested(row);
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
    Q_EMIT self->openFolderRequested(self->m_pressedRow);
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
    // Why the engine gave no answer, in place of an empty list that would say nothing.
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("searchProblem"));
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->setContentsMargins(8, 12, 8, 12);
    m_problem->hide();
    layout->addWidget(m_problem);
    m_model = new SearchResultModel(m_controller, this);
    m_list = new SearchResultList(m_model, clock, this);
    m_list->setObjectName(QStringLiteral("searchResults"));
    m_list->setAccessibleName(QStringLiteral("搜索结果"));
    m_list->setMaximumWidth(SearchResultList::contentWidth);
    // 600 high (with the titles) where there is room; in a smaller window it takes what is left, so that
    // its last lines and its sideways scroll bar stay inside the window.
    m_list->setMaximumHeight(listHeight + m_list->horizontalHeader()->sizeHint().height());
    m_list->setMinimumHeight(m_list->horizontalHeader()->sizeHint().height() + rowHeightMinimum);
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_list, 1);
    layout->addStretch();

    m_field->setText(openingText);
    connect(m_list, &SearchResultList::openRequested, this,
        [this](int row) { openRow(row, QStringLiteral("fullpathname")); });
    connect(m_list, &SearchResultList::openFolderRequested, this,
        [this](int row) { openRow(row, QStringLiteral("path")); });
    connect(m_list, &SearchResultList::sortRequested, this, &SearchPage::sortBy);
    connect(m_controller, &SearchController::scrollToTop, m_list, &SearchResultList::scrollToTop);
    bindUpdates(this, m_controller, { SearchController::pageId }, [this]() { refresh(); });
    refresh();
    startDetached(firstSearch(std::move(clock), std::move(openingText)), "first search");
}

// The controller belongs to the page: the next opening starts afresh.
SearchPage::~SearchPage()
{
    // The table and its model read the controller: they go first.
    delete m_list;
    delete m_model;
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
    m_list->showSort(sortedColumn(m_controller->sortColumn), m_controller->sortOrder);
    m_problem->setText(m_controller->engineProblem);
    m_problem->setVisible(!m_controller->engineProblem.isEmpty());
}

void SearchPage::sortBy(int column)
{
    const std::optional<SearchController::SortColumn> chosen = sortColumnOf(column);
    if (!chosen) {
        return;
    }
    // The same title again turns the order round; another starts ascending.
    const Qt::SortOrder order
        = *chosen == m_controller->sortColumn && m_controller->sortOrder == Qt::AscendingOrder
        ? Qt::DescendingOrder
        : Qt::AscendingOrder;
    startDetached(m_controller->sortBy(*chosen, order), "sort search results");
}

void SearchPage::enter()
{
    commandGate(Context(this), m_field->text(), [this](const QString& text) {
        m_userSearched = true;
        startDetached(m_controller->searchrun(text), "search");
    });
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
    // A search the user started meanwhile has the say: the opening one would replace its results.
    if (!self || self->m_userSearched) {
        co_return;
    }
    co_await self->m_controller->searchrun(std::move(text));
}

QCoro::Task<void> openSearchPage(QString text)
{
    co_await Router::instance().push(QStringLiteral("/searchpage"), text);
}
