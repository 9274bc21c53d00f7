#pragma once

#include <QLabel>
#include <QLayoutItem>
#include <QMargins>
#include <QPainter>
#include <QRectF>
#include <QScrollArea>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

// Shared modal dialogs. Each is laid over the window behind a black barrier at 54 %, closes on a
// click on that barrier, and returns at once. `context` is the page asking (may be null).

// "发生错误: " followed by the message.
void showErrDialog(QWidget* context, const QString& message);

// The text as it is.
void updateDialog(QWidget* context, const QString& text);

// Follows an operation that is already running: its running text, then its value in a scrolling
// area, or "发生错误: " and the error. Closing neither waits for nor cancels it.
void showDialogFuture(QWidget* context, QCoro::Task<QString> operation);

// "确认删除": "取消" closes it; "确定" runs onConfirm, which closes it through Router::back().
void confirmDeleteDialog(QWidget* context, std::function<void()> onConfirm);

// Texts of the command-result dialog.
inline const QString runningText = QStringLiteral("执行中，等待结果.......");
inline const QString errorPrefix = QStringLiteral("发生错误: ");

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

// Makes the label's text selectable with the given flags from the moment the pointer first reaches it
// (a click gives it the focus then, as it would a selectable label). A selectable label carries a whole text
// document, which most labels of a screen never need; until then it is drawn as plain text, which looks the
// same.
void selectableOnDemand(QLabel* label, Qt::TextInteractionFlags flags);

// One line of fixed text, laid out once per font and drawn from that layout.
class StaticLine {
public:
    explicit StaticLine(const QString& text);
    QString text() const { return m_text.text(); }
    // At least a line of the font high.
    QSize size(const QFont& font) const;
    // Left or centred across the area, always centred in its height.
    void draw(QPainter& painter, const QRect& area, Qt::Alignment alignment, const QFont& font,
        const QColor& color) const;

private:
    void prepare(const QFont& font) const;
    mutable QStaticText m_text;
    mutable QFont m_font;
    mutable bool m_prepared = false;
};

// A fixed text that stands in a layout without being a widget: the widget that owns the layout draws
// it (drawTextItems in its paint event). A screen with many such texts spares a widget for each.
class TextItem : public QLayoutItem {
public:
    TextItem(QWidget* owner, const QString& text, int width = -1);
    QString text() const { return m_line.text(); }
    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return sizeHint(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_geometry; }
    void setGeometry(const QRect& rect) override { m_geometry = rect; }
    void draw(QPainter& painter) const;

private:
    QWidget* m_owner;
    StaticLine m_line;
    int m_width;
    QRect m_geometry;
};

// Draws text items, each in its owner's text colour.
void drawTextItems(QPainter& painter, const QList<TextItem*>& items);

// One line of fixed text as a widget of its own.
class TextLabel : public QWidget {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text, QWidget* parent = nullptr);
    QString text() const { return m_line.text(); }
    // Left or centred across the label, always centred in its height.
    void setAlignment(Qt::Alignment alignment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    StaticLine m_line;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

// One line of text cut with an ellipsis to the width it gets; the whole text is its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_full;
};

// The message line under a form field: one line of the given height, as wide as its column gives it.
// Its size never depends on its text, so an empty message costs no text layout.
class FieldMessage : public QLabel {
    Q_OBJECT
public:
    explicit FieldMessage(int height, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 0, height() }; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A small title above a panel ("small title style").
TextLabel* panelTitle(const QString& text, QWidget* parent = nullptr);

// The decorative mark shown in otherwise empty columns.
class LogoMark : public QWidget {
    Q_OBJECT
public:
    explicit LogoMark(int size = 120, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};

// Lays out a tab page as two equal columns; left and right are children of the page.
void twoColumns(QWidget* page, QWidget* left, QWidget* right);

// Two equal scrolling columns of panels, ready to be filled.
struct Columns {
    ScrollColumn* left;
    ScrollColumn* right;
};
Columns twoScrollColumns(QWidget* page);
