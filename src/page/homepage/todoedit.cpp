#include "page/homepage/todoedit.h"

#include "page/homepage/noteeditor.h"
#include "page/homepage/richtexttoolbar.h"
#include "page/layout/buttons.h"
#include "page/layout/router.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/tasks.h"
#include "tools/todolist.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QGraphicsDropShadowEffect* shadow(QWidget* owner, qreal blur, qreal dy)
{
    auto* effect = new QGraphicsDropShadowEffect(owner);
    effect->setBlurRadius(blur);
    effect->setOffset(0, dy);
    effect->setColor(QColor(0, 0, 0, 80));
    return effect;
}

// Room under the editor for the floating button.
constexpr int kButtonStrip = 76;

// The title field's icon, and the field's inner space at the sides (theme style,
// #todoTitle).
constexpr int titleIconSize = 24;
constexpr int titlePadding = 12;

} // namespace

TodoEditPage::TodoEditPage(Row row, QWidget* parent)
    : QWidget(parent)
    , note(std::move(row))
{
    setObjectName(QStringLiteral("todoEditPage"));
    const ColorScheme& c = themeColors();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, kButtonStrip);
    layout->setSpacing(0);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("todoEditBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(100);
    bar->setGraphicsEffect(shadow(bar, 20, 4));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 15, 16, 15);
    barLayout->setSpacing(16);
    QToolButton* back = iconButton(QStringLiteral("todoBack"), QStringLiteral("arrow_back"), 28, c.onSurface,
        QStringLiteral("保存并返回"));
    barLayout->addWidget(back);
    back->setProperty("pageBack", true);

    titleController = new QLineEdit;
    titleController->setObjectName(QStringLiteral("todoTitle"));
    titleController->setFixedSize(600, 70);
    titleController->setMaxLength(titleMaxLength);
    titleController->setFont(themeFont(22));
    // The icon in front, at its own size: a field draws the icon of an action at the small icon
    // size whatever the field's height. It stands in the field's padding, before the text.
    auto* titleIcon = new QLabel(titleController);
    titleIcon->setObjectName(QStringLiteral("todoTitleIcon"));
    titleIcon->setPixmap(materialPixmap(QStringLiteral("note_alt"), titleIconSize, c.onSurfaceVariant));
    titleIcon->setFixedSize(titleIconSize, titleIconSize);
    titleIcon->move(titlePadding, (titleController->height() - titleIconSize) / 2);
    titleController->setTextMargins(titleIconSize + 8, 0, 0, 0);
    barLayout->addWidget(titleController);
    barLayout->addStretch();
    layout->addWidget(bar);

    editorController = new NoteEditor;
    editorController->setObjectName(QStringLiteral("todoEditor"));
    editorController->setFrameShape(QFrame::NoFrame);
    editorController->document()->setDocumentMargin(16);
    m_toolbar = new RichTextToolbar(editorController);
    layout->addWidget(m_toolbar);
    layout->addSpacing(10);
    layout->addWidget(editorController, 1);
    // The bar's shadow falls over the toolbar, so the bar is drawn last.
    bar->raise();

    m_save = new QPushButton(QStringLiteral("保存并返回"), this);
    m_save->setObjectName(QStringLiteral("todoSave"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setFixedSize(320, 52);
    m_save->setFont(themeFont(18));
    m_save->setGraphicsEffect(shadow(m_save, 16, 3));

    // The note as stored: an empty body is an empty document; one that is not a valid Delta shows
    // what could be read and is written only when the user saves.
    const QVariant data = note.value(QStringLiteral("data"));
    QString problem;
    if (!editorController->setBody(data.isNull() ? QString() : data.toString(), &problem)) {
        m_bodyUnreadable = true;
        qWarning("note %s: body is not a valid Delta (%s)",
            qPrintable(note.value(QStringLiteral("id")).toString()), qPrintable(problem));
    }
    const QVariant title = note.value(QStringLiteral("title"));
    titleController->setText(title.isNull() ? QString() : title.toString());
    titleController->setCursorPosition(int(titleController->text().size()));

    auto save = [this]() { startDetached(saveAndReturn(), "save note"); };
    connect(back, &QToolButton::clicked, this, save);
    connect(m_save, &QPushButton::clicked, this, save);
    placeSaveButton();
}

QCoro::Task<void> TodoEditPage::saveAndReturn()
{
    if (m_saving) {
        co_return;
    }
    m_saving = true;
    Row row = note;
    // A body that was not touched stays exactly as it was stored, even where the editor would write it
    // in another form (or could not read it at all).
    if (editorController->document()->isModified()) {
        row.insert(QStringLiteral("data"), editorController->body());
    }
    row.insert(QStringLiteral("title"), titleController->text());
    QPointer<TodoEditPage> self(this);
    try {
        auto save = saveData(Context(this), Todolist::table, row);
        co_await std::move(save);
    } catch (const std::exception& error) {
        // The page stays open with everything as typed.
        qWarning("saving the note failed: %s", error.what());
        if (self) {
            self->m_saving = false;
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    m_saving = false;
    note = row;
    // Only this page is closed: a message shown over it (a store that wrote nothing) stays readable.
    Router::instance().close(Layer::of(this));
}

void TodoEditPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSaveButton();
}

void TodoEditPage::placeSaveButton()
{
    m_save->move(
        (width() - m_save->width()) / 2, height() - m_save->height() - (kButtonStrip - m_save->height()) / 2);
    m_save->raise();
}
