#include "page/homepage/todolist.h"

#include "page/homepage/netcardinfo.h"
#include "page/layout/buttons.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/router.h"
#include "page/layout/textpieces.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/tasks.h"
#include "tools/todolist.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardHeight = 190;

// The turning arc shown while the notes are read.
class BusyIndicator : public QWidget {
public:
    explicit BusyIndicator(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("todoLoading"));
        setFixedSize(36, 36);
        m_timer.setInterval(16);
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            m_angle = (m_angle + 6) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(themeColors().primary, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(rect().adjusted(4, 4, -4, -4), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// One note's line: its title and a delete button; the whole line opens the note.
class NoteLine : public QWidget {
public:
    NoteLine(const QString& title, std::function<void()> open, std::function<void()> remove)
        : m_open(std::move(open))
    {
        setObjectName(QStringLiteral("todoLine"));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 2, 6, 2);
        auto* text = new ElidedLabel(title);
        text->setObjectName(QStringLiteral("todoLineTitle"));
        layout->addWidget(text, 1);
        QToolButton* del = iconButton(
            QStringLiteral("todoDelete"), QStringLiteral("delete"), 20, themeColors().onSurfaceVariant);
        layout->addWidget(del);
        connect(del, &QToolButton::clicked, this, [remove = std::move(remove)]() { remove(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeColors().primaryContainer);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    void enterEvent(QEnterEvent* event) override
    {
        update();
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        update();
        QWidget::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_open();
        }
    }

private:
    std::function<void()> m_open;
};

} // namespace

TodoListWindow::TodoListWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("todoListWindow"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 10, 10);
    // Built top-down, each widget made in its parent: a filled widget moved into a parent is restyled
    // again.
    // The three states in one place, one shown at a time; a layout rather than a widget of its own.
    m_stack = new QStackedLayout;
    outer->addLayout(m_stack);

    m_loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new BusyIndicator(m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("todoError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_stack->addWidget(m_error);

    m_listPage = new QWidget(this);
    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(panelTitle(QStringLiteral("记事本"), m_listPage));
    header->addSpacing(20);
    QToolButton* add = iconButton(QStringLiteral("todoAdd"), QStringLiteral("add"), 18, themeColors().primary,
        QStringLiteral("点击添加"), m_listPage);
    add->setMaximumSize(36, 36);
    // Outlined in the primary colour (theme style, #todoAdd).
    header->addWidget(add);
    header->addStretch();
    listLayout->addLayout(header);

    auto* card = new QWidget(m_listPage);
    card->setFixedHeight(kCardHeight);
    // No wider than the card panel above it in the column.
    card->setMaximumWidth(NetCardinfoWindow::panelSize.width());
    auto* cardLayout = outlinedCard<QVBoxLayout>(card, QMargins(4, 4, 4, 4));
    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("todoScroll"));
    m_lines = scrollingList(scroll);
    cardLayout->addWidget(scroll);
    listLayout->addWidget(card);
    m_stack->addWidget(m_listPage);

    connect(add, &QToolButton::clicked, this, [this]() { startDetached(addNote(), "add note"); });
    startDetached(rebuild(), "read notes");
}

QCoro::Task<void> TodoListWindow::rebuild()
{
    const int read = ++m_reads;
    m_stack->setCurrentWidget(m_loading);
    QPointer<TodoListWindow> self(this);
    QList<Row> rows;
    QString failure;
    bool failed = false;
    try {
        auto read = queryallDataFromTable(Todolist::table);
        rows = co_await std::move(read);
    } catch (const std::exception& error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    if (!self || read != m_reads) {
        co_return;
    }
    if (failed) {
        m_error->setText(QStringLiteral("读取数据库出错:") + failure);
        m_stack->setCurrentWidget(m_error);
        co_return;
    }
    showRows(rows);
}

void TodoListWindow::showRows(const QList<Row>& rows)
{
    while (m_lines->count() > 1) {
        QLayoutItem* item = m_lines->takeAt(0);
        if (QWidget* old = item->widget()) {
            // Not deleted at once: the read may have been started from one of its buttons.
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    int index = 0;
    for (const Row& row : rows) {
        const QVariant id = row.value(QStringLiteral("id"));
        auto* line = new NoteLine(
            textOf(row, QStringLiteral("title")),
            [this, row]() { startDetached(openNote(row), "open note"); }, [this, id]() { askDelete(id); });
        m_lines->insertWidget(index++, line);
    }
    m_stack->setCurrentWidget(m_listPage);
}

QCoro::Task<void> TodoListWindow::addNote()
{
    QPointer<TodoListWindow> self(this);
    auto save = saveData(Context(this), Todolist::table, Todolist().toMap());
    co_await std::move(save);
    if (self) {
        auto reread = self->rebuild();
        co_await std::move(reread);
    }
}

QCoro::Task<void> TodoListWindow::openNote(Row row)
{
    QPointer<TodoListWindow> self(this);
    auto page = Router::instance().push(QStringLiteral("/todoedit"), row);
    co_await std::move(page);
    if (self) {
        auto reread = self->rebuild();
        co_await std::move(reread);
    }
}

namespace {
QCoro::Task<void> deleteNote(QPointer<TodoListWindow> list, QVariant id, QPointer<DialogLayer> dialog)
{
    QVariantList ids;
    ids << id;
    // A failed delete ends here: the dialog stays open.
    auto remove = deleteData(Todolist::table, ids);
    co_await std::move(remove);
    if (list) {
        auto reread = list->rebuild();
        co_await std::move(reread);
    }
    if (dialog) {
        dialog->dismiss();
    }
}
} // namespace

void TodoListWindow::askDelete(QVariant id)
{
    QPointer<TodoListWindow> self(this);
    confirmDeleteDialog(this, [self, id](DialogLayer* dialog) {
        startDetached(deleteNote(self, id, QPointer<DialogLayer>(dialog)), "delete note");
    });
}
