#include "page/layout/containers.h"

#include <algorithm>

#include "page/layout/textpieces.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

KeepAliveWrapper::KeepAliveWrapper(std::function<QWidget*(QWidget*)> child, bool keepAlive, QWidget* parent)
    : QWidget(parent)
    , m_factory(std::move(child))
    , m_keepAlive(keepAlive)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void KeepAliveWrapper::build()
{
    if (!m_child && m_factory) {
        m_child = m_factory(this);
        layout()->addWidget(m_child);
    }
}

void KeepAliveWrapper::showEvent(QShowEvent* event)
{
    build();
    QWidget::showEvent(event);
}

void setScrollContent(QScrollArea* area, QWidget* content)
{
    area->setWidget(content);
    content->setAutoFillBackground(false);
}

namespace {
QWidget* transparentContent(QLayout* layout)
{
    auto* content = new QWidget;
    content->setLayout(layout);
    return content;
}
} // namespace

ScrollRow::ScrollRow(
    const QList<QWidget*>& children, QMargins padding, Qt::Alignment mainAxisAlignment, QWidget* parent)
    : QScrollArea(parent)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    layout->setAlignment(mainAxisAlignment | Qt::AlignTop);
    for (QWidget* child : children) {
        layout->addWidget(child, 0, Qt::AlignTop);
    }
    if (mainAxisAlignment & Qt::AlignLeft) {
        layout->addStretch();
    }
    setScrollContent(this, transparentContent(layout));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ScrollRow::addPanel(QWidget* panel)
{
    auto* layout = static_cast<QHBoxLayout*>(widget()->layout());
    // Before the closing stretch of a row aligned to the start.
    const bool stretched = layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem();
    layout->insertWidget(stretched ? layout->count() - 1 : layout->count(), panel, 0, Qt::AlignTop);
}

QSize ScrollRow::sizeHint() const
{
    QSize content = widget() ? widget()->sizeHint() : QSize();
    return { content.width(), content.height() + horizontalScrollBar()->sizeHint().height() };
}

QSize ScrollRow::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

ScrollColumn::ScrollColumn(const QList<QWidget*>& children, QMargins padding, QWidget* parent)
    : QScrollArea(parent)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    for (QWidget* child : children) {
        layout->addWidget(child);
    }
    layout->addStretch();
    setScrollContent(this, transparentContent(layout));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QRectF FullWidthTrackShape::getPreferredRect(
    const QRectF& parentBox, qreal trackHeight, QPointF offset, bool, bool)
{
    return QRectF(
        offset.x(), offset.y() + (parentBox.height() - trackHeight) / 2, parentBox.width(), trackHeight);
}

void twoColumns(QWidget* page, QWidget* left, QWidget* right)
{
    auto* layout = new QHBoxLayout(page);
    // A little air between the window's edge, the two columns and their panels.
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(16);
    // The halves are shared out by the stretch alone: a column's wide content (a panel, the output
    // window) scrolls or is cut inside its half instead of pushing the other column narrower.
    for (QWidget* column : { left, right }) {
        column->setSizePolicy(QSizePolicy::Ignored, column->sizePolicy().verticalPolicy());
    }
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
}

QWidget* nextStopByColumns(const QList<ScrollColumn*>& columns, QWidget* from, bool next)
{
    QList<QWidget*> stops;
    for (ScrollColumn* column : columns) {
        const QWidget* content = column->content();
        // The panels from the top, each with its stops in the focus chain's order.
        QList<QWidget*> panels;
        for (QObject* child : content->children()) {
            if (auto* panel = qobject_cast<QWidget*>(child); panel && panel->isVisibleTo(content)) {
                panels << panel;
            }
        }
        std::stable_sort(
            panels.begin(), panels.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (QWidget* panel : panels) {
            for (QWidget* w = panel->nextInFocusChain(); w != panel; w = w->nextInFocusChain()) {
                if (panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
                    && w->isVisibleTo(panel) && !stops.contains(w)) {
                    stops << w;
                }
            }
        }
    }
    const qsizetype at = stops.indexOf(from);
    if (at < 0) {
        return nullptr;
    }
    const qsizetype to = at + (next ? 1 : -1);
    return to >= 0 && to < stops.size() ? stops[to] : nullptr;
}

Columns twoScrollColumns(QWidget* page)
{
    Columns columns { new ScrollColumn({}, {}, page), new ScrollColumn({}, {}, page) };
    twoColumns(page, columns.left, columns.right);
    return columns;
}

void ScrollColumn::addPanel(QWidget* panel)
{
    auto* layout = static_cast<QVBoxLayout*>(widget()->layout());
    // Before the closing stretch.
    layout->insertWidget(layout->count() - 1, panel);
}

QVBoxLayout* titledPanel(QWidget* panel, const QString& title, int gap)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelTitle(title, panel));
    layout->addSpacing(gap);
    return layout;
}

QVBoxLayout* scrollingList(QScrollArea* area)
{
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    setScrollContent(area, content);
    return column;
}
