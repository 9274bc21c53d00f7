#include "page/homepage/searchbar.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/layout/router.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/commandgate.h"
#include "tools/controllers/commandhistory.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int fieldWidth = 590;
// The list shows this many offers at a time and scrolls through the rest.
constexpr int shownOffers = 8;

} // namespace

SearcBar::SearcBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchBar"));
    auto* layout = titledPanel(this, QStringLiteral("快速命令行"), 10);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("searchBarField"));
    m_field->setProperty("commandField", true);
    m_field->setPlaceholderText(QStringLiteral("快速命令"));
    m_field->setFixedWidth(fieldWidth);
    auto* clear
        = m_field->addAction(materialIcon(QStringLiteral("close"), 18, themeColors().onSurfaceVariant),
            QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("searchBarClear"));
    connect(clear, &QAction::triggered, m_field, &QLineEdit::clear);
    connect(m_field, &QLineEdit::returnPressed, this, &SearcBar::enter);
    layout->addWidget(m_field, 0, Qt::AlignLeft);

    m_history = Registry::put<CommandHistory>(CommandHistory::tag);
    connect(m_field, &QLineEdit::textEdited, this, &SearcBar::offer);
    m_field->installEventFilter(this);
    bindUpdates(this, m_history, { CommandHistory::tag }, [this]() {
        // The first read of the history ends after the first key: what it found is offered then.
        const bool firstRead = std::exchange(m_historyPending, false);
        if (offersShown() || (firstRead && m_field->hasFocus() && !m_field->text().isEmpty())) {
            offer(m_field->text());
        }
    });
}

void SearcBar::offer(const QString& typed)
{
    if (!m_offers) {
        m_historyPending = true;
        startDetached(m_history->load(), "command history read");
        // A child of the window, so that it lies over the panels below the bar instead of being laid
        // out among them. It never takes the focus: the user goes on typing in the field.
        m_offers = new QListWidget(window());
        m_offers->setObjectName(QStringLiteral("searchBarOffers"));
        m_offers->setFocusPolicy(Qt::NoFocus);
        m_offers->setFont(themeFont(bodyTextSize));
        m_offers->setUniformItemSizes(true);
        m_offers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette palette = m_offers->palette();
        palette.setColor(QPalette::Base, themeColors().surface);
        palette.setColor(QPalette::Text, themeColors().onSurface);
        palette.setColor(QPalette::Highlight, themeColors().secondaryContainer);
        palette.setColor(QPalette::HighlightedText, themeColors().onSurface);
        m_offers->setPalette(palette);
        connect(m_offers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { accept(m_offers->row(item)); });
    }
    const QStringList offers = m_history->completions(typed);
    if (offers.isEmpty()) {
        closeOffers();
        return;
    }
    m_offers->clear();
    m_offers->addItems(offers);
    m_offers->setCurrentRow(-1);
    const int rowHeight = m_offers->sizeHintForRow(0);
    const int frame = 2 * m_offers->frameWidth();
    m_offers->setGeometry(QRect(m_field->mapTo(m_offers->parentWidget(), QPoint(0, m_field->height())),
        QSize(m_field->width(), rowHeight * std::min<int>(int(offers.size()), shownOffers) + frame)));
    m_offers->raise();
    m_offers->show();
}

bool SearcBar::offersShown() const
{
    return m_offers && m_offers->isVisible();
}

void SearcBar::accept(int row)
{
    if (row >= 0 && row < m_offers->count()) {
        m_field->setText(m_offers->item(row)->text());
    }
    closeOffers();
}

void SearcBar::closeOffers()
{
    if (m_offers) {
        m_offers->hide();
    }
}

bool SearcBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || !offersShown()) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        closeOffers();
    } else if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc closes the list, not whatever the window does with it.
        event->accept();
        return true;
    } else if (event->type() == QEvent::KeyPress) {
        const int current = m_offers->currentRow();
        const int last = m_offers->count() - 1;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Down:
            m_offers->setCurrentRow(current < last ? current + 1 : last);
            return true;
        case Qt::Key_Up:
            m_offers->setCurrentRow(current > 0 ? current - 1 : current < 0 ? last : 0);
            return true;
        case Qt::Key_Tab:
            accept(std::max(current, 0));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current >= 0) {
                accept(current);
                return true;
            }
            // Nothing chosen: the text runs as it stands.
            closeOffers();
            break;
        case Qt::Key_Escape:
            closeOffers();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearcBar::enter()
{
    closeOffers();
    startDetached(m_history->remember(m_field->text()), "command history write");
    commandGate(Context(this), m_field->text(), [](const QString& text) {
        startDetached(Router::instance().push(QStringLiteral("/searchpage"), text), "search page");
    });
}
