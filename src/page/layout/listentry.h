#pragma once

#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>

class DialogLayer;
class QVBoxLayout;

// One line of a saved-items list: a round picture (the image at a path, or a default symbol when there
// is none or it cannot be read), a title and a smaller subtitle, each one line, and trailing buttons
// added afterwards. A click on the line elsewhere than on a button runs `start`.
class ListEntry : public QWidget {
    Q_OBJECT
public:
    // `prefix` names the line's pieces for tests (prefix + "Entry", "Avatar",
    // "Title", "Subtitle").
    ListEntry(const QString& prefix, const QString& imagePath, const QString& title, const QString& subtitle,
        std::function<void()> start, QWidget* parent = nullptr);

    // Puts the button at the end of the line and hands it back.
    QToolButton* add(QToolButton* button);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_start;
};

// A panel of saved items: its title with an add button ("点击添加"), then a card of fixed size in which
// the lines scroll. The items are read when the panel is first shown; setLines shows them again.
class SavedItemsPanel : public QWidget {
    Q_OBJECT
public:
    struct Line {
        QString image;
        QString title;
        QString subtitle;
        std::function<void()> start;
        std::function<void()> edit;
        // Runs when the delete confirmation is accepted; it closes the dialog once its work is done.
        std::function<void(DialogLayer*)> remove;
    };

protected:
    // `prefix` names the pieces: prefix + "Add", "ListArea", and the lines' ("Entry", "Edit", "Delete"...).
    SavedItemsPanel(const QString& prefix, const QString& title, QSize listSize, QWidget* parent);

    virtual void addItem() = 0;
    virtual void readItems() = 0;
    void setLines(const QList<Line>& lines);

    void showEvent(QShowEvent* event) override;

private:
    QString m_prefix;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_list = nullptr;
    bool m_shown = false;
};
