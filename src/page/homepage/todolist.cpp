#include "page/homepage/todolist.h"

#include "page/homepage/netcardinfo.h"
#include "page/layout/buttons.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/listentry.h"
#include "page/layout/router.h"
#include "page/layout/textpieces.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/rowlistmodel.h"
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
// The identifier under which the list's rows change.
const QString notesListId = QStringLiteral("todolist");

// What the list reads of a note: the body waits until the note opens.
QStringList listedColumns()
{
    return { QStringLiteral("id"), QStringLiteral("title") };
}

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
    m_rows = new Controller(this);
    m_model = new RowListModel(
        m_rows, &m_notes, notesListId,
        [](const Row& row) {
            return RowListModel::Texts { textOf(row, QStringLiteral("title")), {}, {} };
        },
        this);
    SavedItemsView::Look look;
    look.avatar = false;
    look.subtitle = false;
    look.rowHeight = 35;
    look.rowSpacing = 0;
    look.margins = QMargins(14, 2, 6, 2);
    look.spacing = 6;
    look.hoverFill = true;
    QPointer<TodoListWindow> self(this);
    m_view = new SavedItemsView(m_model, look,
        { { QStringLiteral("delete"), QString(), themeColors().onSurfaceVariant,
            [this, self](int row) {
                confirmRowDelete(this, m_model, row, [self](QVariant id, DialogLayer* dialog) {
                    if (self) {
                        startDetached(self->deleteNote(id, QPointer<DialogLayer>(dialog)), "delete note");
                    }
                });
            },
            Qt::Key_Delete } },
        card);
    m_view->setObjectName(QStringLiteral("todoScroll"));
    m_view->setAccessibleName(QStringLiteral("记事本"));
    m_view->setStart([this](int row) {
        startDetached(openNote(m_model->data(m_model->index(row), RowListModel::IdRole)), "open note");
    });
    cardLayout->addWidget(m_view);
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
        auto read = queryColumnsFromTable(Todolist::table, listedColumns());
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
    m_notes = std::move(rows);
    m_rows->update({ notesListId });
    m_stack->setCurrentWidget(m_listPage);
}

QCoro::Task<void> TodoListWindow::addNote()
{
    QPointer<TodoListWindow> self(this);
    const Todolist note;
    auto save = saveRow(Context(this), Todolist::table, note.toMap());
    const std::optional<qlonglong> id = co_await std::move(save);
    if (!self) {
        co_return;
    }
    if (!id) {
        // Nothing was written (and said so): the list shows what the table holds.
        auto again = rebuild();
        co_await std::move(again);
        co_return;
    }
    m_rows->placeRow(
        m_notes, notesListId, Row { { QStringLiteral("id"), *id }, { QStringLiteral("title"), note.title } });
}

QCoro::Task<void> TodoListWindow::openNote(QVariant id)
{
    QPointer<TodoListWindow> self(this);
    auto read = queryColumnsFromTable(Todolist::table, {}, id);
    const QList<Row> found = co_await std::move(read);
    if (!self) {
        co_return;
    }
    if (found.isEmpty()) {
        // Gone meanwhile (another window of the database, say).
        m_rows->removeRow(m_notes, notesListId, id);
        co_return;
    }
    auto page = Router::instance().push(QStringLiteral("/todoedit"), found.constFirst());
    co_await std::move(page);
    if (self) {
        auto again = self->reread(id);
        co_await std::move(again);
    }
}

QCoro::Task<void> TodoListWindow::reread(QVariant id)
{
    QPointer<TodoListWindow> self(this);
    auto read = queryColumnsFromTable(Todolist::table, listedColumns(), id);
    const QList<Row> found = co_await std::move(read);
    if (!self) {
        co_return;
    }
    if (found.isEmpty()) {
        m_rows->removeRow(m_notes, notesListId, id);
    } else {
        m_rows->placeRow(m_notes, notesListId, found.constFirst());
    }
}

QCoro::Task<void> TodoListWindow::deleteNote(QVariant id, QPointer<DialogLayer> dialog)
{
    QPointer<TodoListWindow> self(this);
    QVariantList ids;
    ids << id;
    auto remove = deleteData(Todolist::table, ids);
    co_await std::move(remove);
    if (self) {
        m_rows->removeRow(m_notes, notesListId, id);
    }
    if (dialog) {
        dialog->dismiss();
    }
}
