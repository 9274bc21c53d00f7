#pragma once

#include <QBoxLayout>
#include <QMargins>
#include <QRectF>
#include <QScrollArea>
#include <QWidget>

#include <functional>

// Keeps a tab page alive with its state while the tab is hidden; the page is made the first time
// it is shown.
class KeepAliveWrapper : public QWidget {
    Q_OBJECT
public:
    KeepAliveWrapper(
        std::function<QWidget*(QWidget* parent)> child, bool keepAlive = true, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    bool keepAlive() const { return m_keepAlive; }
    // Builds the page now rather than when it is first shown.
    void build();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<QWidget*(QWidget*)> m_factory;
    QWidget* m_child = nullptr;
    bool m_keepAlive;
};

// Panels side by side from the start, scrolling sideways when wider than the space.
class ScrollRow : public QScrollArea {
    Q_OBJECT
public:
    ScrollRow(const QList<QWidget*>& children, QMargins padding = {},
        Qt::Alignment mainAxisAlignment = Qt::AlignLeft, QWidget* parent = nullptr);

    // Where panels are best built (as their parent), so that each is styled once and not again when
    // it moves into the row.
    QWidget* content() const { return widget(); }
    // Puts the panel after the ones already in the row.
    void addPanel(QWidget* panel);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// Panels one under another, taking the height they need, scrolling vertically.
class ScrollColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollColumn(const QList<QWidget*>& children, QMargins padding = {}, QWidget* parent = nullptr);

    // Where panels are best built (as their parent), so that each is styled once and not again when
    // it moves into the column.
    QWidget* content() const { return widget(); }
    void addPanel(QWidget* panel);
};

// A slider track that spans the slider's whole width, with no side margins.
struct FullWidthTrackShape {
    static QRectF getPreferredRect(const QRectF& parentBox, qreal trackHeight, QPointF offset = {},
        bool isEnabled = true, bool isDiscrete = false);
};

// Puts content into a scroll area so that it shows what lies under the area (a scroll area paints its
// content's background otherwise).
void setScrollContent(QScrollArea* area, QWidget* content);

// Lays a panel out as a column with no margins: its title in the small title style, then gap units of
// space before what follows. Returns the column.
QVBoxLayout* titledPanel(QWidget* panel, const QString& title, int gap);

// Makes the widget an outlined card (outline-variant border, corner radius 12: the theme style's
// #outlinedCard) holding a box layout of the given kind with these margins and spacing.
template <typename Box> Box* outlinedCard(QWidget* card, QMargins margins, int spacing = 0)
{
    card->setObjectName(QStringLiteral("outlinedCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new Box(card);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// A list that scrolls vertically inside the area, never sideways: returns the column its lines go
// into, which ends in a stretch (insert lines before it).
QVBoxLayout* scrollingList(QScrollArea* area);

// Lays out a tab page as two equal columns; left and right are children of the page.
void twoColumns(QWidget* page, QWidget* left, QWidget* right);

// Two equal scrolling columns of panels, ready to be filled.
struct Columns {
    ScrollColumn* left;
    ScrollColumn* right;
};
Columns twoScrollColumns(QWidget* page);
