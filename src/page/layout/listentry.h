#pragma once

#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class DialogLayer;
class QHBoxLayout;
class QToolButton;
class RowListModel;

// A list of saved items over a RowListModel, each row painted by the view's delegate: a round picture
// (the image at the row's path, or a default symbol when there is none or it cannot be read), a title
// and a smaller subtitle, each one line, and trailing icon buttons. Only the rows in sight are painted;
// each picture is read once and kept until its row changes.
//
// A click on a row elsewhere than on a button starts it; a click on a button runs the button's action.
// Keys: the arrows move between rows, Enter starts the current row, a button's key runs its action
// (Delete for the delete button), Ctrl+C copies the current row's title.
class SavedItemsView : public QListView {
    Q_OBJECT
public:
    struct Button {
        QString icon;
        QString toolTip;
        QColor color;
        std::function<void(int row)> action;
        int key = 0; // a key that runs it for the current row, or 0
    };
    struct Look {
        bool avatar = true;
        bool subtitle = true;
        Qt::Alignment titleAlignment = Qt::AlignLeft;
        int rowHeight = 47; // of a row of one line; two lines take the height of their pieces
        int rowSpacing = 2; // below each row
        QMargins margins { 6, 4, 4, 4 };
        int spacing = 8; // between the pieces of a row
        bool hoverFill = false; // the row takes the primary-container colour under the mouse
        bool clickStarts = true; // a click on the row (not on a button) starts it, as Enter does
    };

    SavedItemsView(RowListModel* model, Look look, QList<Button> buttons, QWidget* parent = nullptr);

    void setStart(std::function<void(int row)> start) { m_start = std::move(start); }

    // Where a button of a row stands in the viewport.
    QRect buttonRect(int row, int button) const;
    const QList<Button>& buttons() const { return m_buttons; }
    // The picture the row shows: its image cut round, or a null pixmap for the default symbol.
    QPixmap avatarOf(int row) const;
    // The text a tool tip at this point of the viewport shows: a button's, or the full text under it.
    QString toolTipAt(QPoint point) const;

    class Delegate;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class Delegate;
    struct Pieces {
        QRect avatar;
        QRect title;
        QRect subtitle;
        QList<QRect> buttons;
    };
    // The pieces of a row in its cell (the row and the spacing below it).
    Pieces piecesOf(const QModelIndex& index, const QRect& cell) const;
    int rowHeightOf(const QModelIndex& index) const;
    // The button under a point of the viewport, or -1.
    int buttonAt(const QModelIndex& index, QPoint point) const;
    void setHover(QPoint point);
    void forgetPictures(int first, int last);

    RowListModel* m_rows;
    Look m_look;
    QList<Button> m_buttons;
    std::function<void(int row)> m_start;
    mutable QHash<QString, QPixmap> m_pictures; // path -> picture (null: it cannot be read)
    QPersistentModelIndex m_pressed;
    int m_pressedButton = -1;
    QPoint m_hover { -1, -1 };
};

// A panel of saved items: its title with an add button ("点击添加"), then a card of fixed size holding
// the list, whose rows have an edit ("编辑") and a delete button ("删除"; it asks first). The items
// are read when the panel is first shown.
class SavedItemsPanel : public QWidget {
    Q_OBJECT
public:
    SavedItemsView* view() const { return m_view; }
    // Puts a further button beside the title, after those there already.
    void addHeadingButton(QToolButton* button);

protected:
    // `prefix` names the pieces: prefix + "Add", "ListArea" (the list).
    SavedItemsPanel(const QString& prefix, const QString& title, QSize listSize, QWidget* parent);
    // Called by the subclass once its model exists.
    void setRows(RowListModel* model);

    virtual void addItem() = 0;
    virtual void readItems() = 0;
    virtual void startItem(int row) = 0;
    virtual void editItem(int row) = 0;
    // Runs when the delete confirmation for the row of this id is accepted; it closes the dialog once
    // its work is done.
    virtual void removeItem(QVariant id, DialogLayer* dialog) = 0;

    void showEvent(QShowEvent* event) override;

private:
    QString m_prefix;
    QString m_title;
    QHBoxLayout* m_heading = nullptr;
    QSize m_listSize;
    QWidget* m_card = nullptr;
    SavedItemsView* m_view = nullptr;
    bool m_shown = false;
};

// Asks before the row of this id goes: the confirmation's action gets the id as it was when asked, so
// a list that changes meanwhile deletes the row the user saw.
void confirmRowDelete(QWidget* context, const RowListModel* model, int row,
    std::function<void(QVariant id, DialogLayer* dialog)> remove);
