#include "page/networktestpage/output.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/networktestpage/pinggraph.h"
#include "page/networktestpage/scanresults.h"
#include "theme/themedata.h"
#include "theme/themepaint.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/registry.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A heading that chooses what the card shows: the title style, in the primary colour and underlined
// while chosen.
class HeadingTab : public QAbstractButton {
public:
    HeadingTab(const QString& text, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setFont(titleFont());
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.horizontalAdvance(text()) + 4, metrics.height() + 6 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& colors = themeColors();
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(isChecked() ? colors.primary : colors.onSurfaceVariant);
        painter.drawText(rect().adjusted(0, 0, 0, -4), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (isChecked()) {
            painter.fillRect(QRect(0, height() - 2, width(), 2), colors.primary);
        }
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            paintFocusMark(&painter, rect(), theme::formatButtonRadius);
        }
    }
};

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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* headings = new QHBoxLayout;
    headings->setSpacing(20);
    auto* group = new QButtonGroup(this);
    const QString titles[]
        = { QStringLiteral("信息窗口"), QStringLiteral("扫描结果"), QStringLiteral("Ping图表") };
    const char* names[] = { "outputHeading", "resultsHeading", "pingGraphHeading" };
    for (int i = 0; i < 3; ++i) {
        auto* heading = new HeadingTab(titles[i], this);
        heading->setObjectName(QString::fromLatin1(names[i]));
        heading->setChecked(i == 0);
        group->addButton(heading, i);
        headings->addWidget(heading);
    }
    headings->addStretch();
    layout->addLayout(headings);
    layout->addSpacing(8);
    auto* card = new QWidget(this);
    // 600 × 600 where there is room; in a smaller window the card takes what its column leaves, so that
    // its scroll bars stay inside the window.
    card->setMaximumSize(600, 600);
    card->setMinimumSize(160, 120);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* cardLayout = outlinedCard<QVBoxLayout>(card, QMargins(5, 5, 5, 5));
    m_pages = new QStackedWidget(card);
    // Room inside the pages for the focus frame that stands just outside the text view.
    m_pages->setContentsMargins(3, 3, 3, 3);
    cardLayout->addWidget(m_pages);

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
    m_pages->addWidget(m_text);
    // The other two are made when first chosen: the tab opens as fast as before.
    m_pages->addWidget(new QWidget(m_pages));
    m_pages->addWidget(new QWidget(m_pages));
    connect(group, &QButtonGroup::idClicked, this, &OutPutWindow::showPage);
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

void OutPutWindow::showPage(int page)
{
    QWidget* shown = m_pages->widget(page);
    if (page == 1 && !m_results) {
        m_results = new ScanResultsWindow(m_pages);
        shown = m_results;
    } else if (page == 2 && !m_pingGraph) {
        m_pingGraph = new PingGraphWindow(m_pages);
        shown = m_pingGraph;
    }
    if (shown != m_pages->widget(page)) {
        QWidget* placeholder = m_pages->widget(page);
        m_pages->insertWidget(page, shown);
        m_pages->removeWidget(placeholder);
        delete placeholder;
    }
    m_pages->setCurrentIndex(page);
    if (QAbstractButton* heading = findChild<QButtonGroup*>()->button(page)) {
        heading->setChecked(true);
    }
}

QString OutPutWindow::shownText() const
{
    return m_text->toPlainText();
}
