#include "page/networktestpage/output.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/registry.h"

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
    card->setFixedSize(600, 600);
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
    layout->addWidget(card, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();

    bindUpdates(this, m_controller, { QStringLiteral("testoutput") }, [this]() { refresh(); });
    refresh();
}

void OutPutWindow::refresh()
{
    const std::optional<QStringView> added = m_controller->outputSince(m_shown);
    if (added) {
        if (added->isEmpty()) {
            return;
        }
        // Output only grows between starts: add what is new, and keep following the end if the view
        // was there.
        QScrollBar* bar = m_text->verticalScrollBar();
        const bool atEnd = bar->value() == bar->maximum();
        QTextCursor cursor(m_text->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(shownForm(added->toString()));
        if (atEnd) {
            bar->setValue(bar->maximum());
        }
    } else {
        m_text->setPlainText(shownForm(m_controller->outputText()));
    }
    m_shown = m_controller->outputMark();
}

QString OutPutWindow::shownText() const
{
    return m_text->toPlainText();
}
