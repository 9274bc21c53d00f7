#include "page/layout/dialogs.h"

#include "page/layout/containers.h"
#include "theme/themedata.h"
#include "tools/tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

DialogLayer::DialogLayer(const QString& frameName)
    : Layer(Router::instance().host())
{
    setObjectName(QStringLiteral("dialogBarrier"));
    m_frame = new QWidget(this);
    m_frame->setObjectName(frameName);
    m_frame->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_frame);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();
}

void DialogLayer::open()
{
    Router::instance().pushLayer(this);
}

void DialogLayer::dismiss()
{
    Router::instance().close(this);
}

void DialogLayer::reject()
{
    dismiss();
}

void DialogLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.54)));
}

void DialogLayer::mousePressEvent(QMouseEvent* event)
{
    if (!m_frame->geometry().contains(event->position().toPoint())) {
        reject();
    }
    event->accept();
}

QLabel* dialogTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setFont(themeFont(24));
    return title;
}

TextDialogParts addTextBox(DialogLayer* dialog, const QString& textName)
{
    TextDialogParts parts;
    parts.layout = new QVBoxLayout(dialog->frame());
    parts.layout->setContentsMargins(24, 14, 24, 14);
    parts.title = dialogTitle(QStringLiteral("当前信息"));
    parts.title->setContentsMargins(10, 10, 10, 10);
    parts.layout->addWidget(parts.title);

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("dialogTextBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    parts.text = new QLabel;
    parts.text->setObjectName(textName);
    parts.text->setTextFormat(Qt::PlainText);
    parts.text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    parts.scroll = new QScrollArea;
    parts.scroll->setWidgetResizable(true);
    setScrollContent(parts.scroll, parts.text);
    boxLayout->addWidget(parts.scroll);
    parts.layout->addWidget(box, 1);
    return parts;
}

namespace {

QSize hostSize()
{
    const QWidget* host = Router::instance().host();
    return host ? host->size() : QSize(1280, 720);
}

// The frame shared by the error, information and command-result dialogs.
class InfoDialog : public DialogLayer {
public:
    explicit InfoDialog(const QString& text)
    {
        const TextDialogParts parts = addTextBox(this, QStringLiteral("dialogText"));
        QVBoxLayout* layout = parts.layout;
        parts.title->setObjectName(QStringLiteral("dialogTitle"));
        m_text = parts.text;
        m_text->setContextMenuPolicy(Qt::DefaultContextMenu);
        m_scroll = parts.scroll;
        // What does not fit the box's width scrolls sideways (see showText).
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_scroll->setObjectName(QStringLiteral("dialogScroll"));

        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* ok = new QPushButton(QStringLiteral("确定"));
        ok->setObjectName(QStringLiteral("dialogOk"));
        QObject::connect(ok, &QPushButton::clicked, &Router::instance(), &Router::back);
        buttons->addWidget(ok);
        layout->addLayout(buttons);

        // Wide enough to read, never taller than the window.
        const QSize host = hostSize();
        frame()->setMinimumWidth(qMin(560, host.width() - 40));
        frame()->setMaximumSize(qMax(320, host.width() - 80), qMax(200, host.height() - 80));
        m_minimumTextWidth = qMin(480, host.width() - 120);
        showText(text);
    }

    void setText(const QString& text) { showText(text); }

private:
    // A message of one paragraph wraps at word boundaries. A text of several lines is a list of
    // values (passwords, command output): each stays on its line, where a line break would make two
    // values of one. Whatever is wider than the box, a line or a single word, scrolls sideways and
    // is never cut, so every character can be seen and selected.
    void showText(const QString& text)
    {
        m_text->ensurePolished();
        const bool wrap = !text.contains(u'\n');
        m_text->setWordWrap(wrap);
        m_text->setText(text);
        // An explicit minimum width overrides the label's own, so it must cover the widest line, or
        // when wrapping, the widest word.
        int minimum = m_minimumTextWidth;
        if (wrap) {
            // Where a line may break, as the text layout breaks it (between any two Chinese
            // characters, after a blank or a hyphen, ...).
            const QFontMetrics metrics = m_text->fontMetrics();
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
            qsizetype start = 0;
            while (breaks.toNextBoundary() != -1) {
                const QString word = text.mid(start, breaks.position() - start).trimmed();
                minimum = qMax(minimum, metrics.horizontalAdvance(word) + 2 * m_text->margin() + 4);
                start = breaks.position();
            }
        } else {
            minimum = qMax(minimum, m_text->sizeHint().width());
        }
        m_text->setMinimumWidth(minimum);
        const int width = qMax(m_text->width(), minimum);
        int height = wrap ? m_text->heightForWidth(width) : m_text->sizeHint().height();
        if (m_text->sizeHint().width() > width || minimum > m_minimumTextWidth) {
            height += m_scroll->horizontalScrollBar()->sizeHint().height();
        }
        // As tall as the text, up to what the window leaves; a longer text scrolls.
        m_scroll->setMinimumHeight(qMin(height + 4, qMax(60, hostSize().height() - 280)));
    }

    int m_minimumTextWidth = 480;

    QLabel* m_text;
    QScrollArea* m_scroll;
};

QCoro::Task<void> followOperation(QPointer<InfoDialog> dialog, QCoro::Task<QString> operation)
{
    QString shown;
    try {
        shown = co_await std::move(operation);
    } catch (const std::exception& error) {
        shown = errorPrefix + QString::fromUtf8(error.what());
    } catch (...) {
        shown = errorPrefix + QStringLiteral("unknown error");
    }
    // The dialog may have been closed meanwhile; the outcome is then dropped.
    if (dialog) {
        dialog->setText(shown);
    }
}

} // namespace

void showErrDialog(QWidget*, const QString& message)
{
    (new InfoDialog(errorPrefix + message))->open();
}

void updateDialog(QWidget*, const QString& text)
{
    (new InfoDialog(text))->open();
}

void showDialogFuture(QWidget*, QCoro::Task<QString> operation)
{
    auto* dialog = new InfoDialog(runningText);
    dialog->open();
    startDetached(followOperation(QPointer<InfoDialog>(dialog), std::move(operation)), "command result");
}

QCoro::Task<void> dismissAfter(QCoro::Task<void> work, QPointer<DialogLayer> dialog)
{
    co_await std::move(work);
    if (dialog) {
        dialog->dismiss();
    }
}

void choiceDialog(const QString& title, const QString& text, const QString& cancelText, const QString& okText,
    std::function<void(DialogLayer* dialog)> onOk, std::function<void()> onCancel)
{
    auto* dialog = new DialogLayer(QStringLiteral("confirmFrame"));
    auto* layout = new QVBoxLayout(dialog->frame());
    layout->setContentsMargins(8, 8, 8, 8);
    QLabel* heading = dialogTitle(title);
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(heading);
    auto* body = new QLabel(text);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setAlignment(Qt::AlignCenter);
    // A long text (an error's) wraps within a readable width and can be copied; a short question
    // stays on its one line.
    if (text.size() > 40) {
        body->setWordWrap(true);
        body->setMinimumWidth(420);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    body->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(body);
    layout->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* cancel = new QPushButton(cancelText);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    auto* ok = new QPushButton(okText);
    ok->setObjectName(QStringLiteral("confirmOk"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(8);
    dialog->frame()->setMinimumWidth(280);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, onCancel]() {
        if (onCancel) {
            onCancel();
        }
        dialog->dismiss();
    });
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, onOk]() { onOk(dialog); });
    dialog->open();
}

void confirmDeleteDialog(QWidget*, std::function<void(DialogLayer* dialog)> onConfirm)
{
    choiceDialog(QStringLiteral("确认删除"), QStringLiteral("点击确定删除,取消返回"), QStringLiteral("取消"),
        QStringLiteral("确定"), std::move(onConfirm));
}
