#include "page/networktestpage/output.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/registry.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Windows console lines end in "\r\n"; the window shows them as plain line breaks.
QString shownForm(QString text)
{
    return text.remove(u'\r');
}

} // namespace

OutPutWindow::OutPutWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::put<NetworktestController>(NetworktestController::tag))
{
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("信息窗口"), 10);
    auto* card = new QWidget(this);
    // 600 × 600 where there is room; in a smaller window the card takes what its column leaves, so that
    // its scroll bars stay inside the window.
    card->setMaximumSize(600, 600);
    card->setMinimumSize(160, 120);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* cardLayout = outlinedCard<QVBoxLayout>(card, QMargins(8, 8, 8, 8));

    // A plain-text view rather than a label: a ping left running grows the text without end, and a
    // view can take each new line on its own instead of laying the whole text out again.
    m_text = new QPlainTextEdit(card);
    m_text->setObjectName(QStringLiteral("outputText"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->viewport()->setAutoFillBackground(false);
    cardLayout->addWidget(m_text);
    // Placed top left by the stretches beside and under it: aligned in the layout, it would keep its
    // size hint instead of growing to its 600.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(card, 1);
    row->addStretch(0);
    layout->addLayout(row, 1);
    layout->addStretch(0);

    bindUpdates(this, m_controller, { QStringLiteral("testoutput") }, [this]() { refresh(); });
    refresh();
}

OutPutWindow::Mark OutPutWindow::markOf(const QString& text)
{
    constexpr qsizetype ends = 32;
    return { text.size(), text.left(ends), text.right(ends) };
}

bool OutPutWindow::continues(const QString& text, const Mark& mark)
{
    return mark.length >= 0 && text.size() >= mark.length && text.startsWith(mark.head)
        && QStringView(text).sliced(mark.length - mark.tail.size(), mark.tail.size()) == mark.tail;
}

void OutPutWindow::refresh()
{
    const QString& text = m_controller->outputText;
    if (continues(text, m_shown)) {
        if (text.size() == m_shown.length) {
            return;
        }
        // Output only grows between starts: add what is new, and keep following the end if the view
        // was there.
        QScrollBar* bar = m_text->verticalScrollBar();
        const bool atEnd = bar->value() == bar->maximum();
        QTextCursor cursor(m_text->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(shownForm(text.sliced(m_shown.length)));
        if (atEnd) {
            bar->setValue(bar->maximum());
        }
    } else {
        m_text->setPlainText(shownForm(text));
    }
    m_shown = markOf(text);
}

QString OutPutWindow::shownText() const
{
    return m_text->toPlainText();
}
