#pragma once

#include "tools/database/database.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class Controller;
class DialogLayer;
class QLabel;
class QStackedLayout;
class RowListModel;
class SavedItemsView;

// The notepad on the quick-start tab: the notes of "todolist" by title, an add button, and per note
// a delete button; a click on a note opens it in "/todoedit". The list holds ids and titles only: a
// note's body is read when the note opens. An add, a delete or a closed edit page changes that one
// row.
class TodoListWindow : public QWidget {
    Q_OBJECT
public:
    explicit TodoListWindow(QWidget* parent = nullptr);

    // Reads the notes again and shows them (or the read's error) when the read ends.
    QCoro::Task<void> rebuild();

    SavedItemsView* view() const { return m_view; }

private:
    QCoro::Task<void> addNote();
    QCoro::Task<void> openNote(QVariant id);
    // Reads the id and title of one note again into the list (or drops it when it is gone).
    QCoro::Task<void> reread(QVariant id);
    // The confirmed delete: the row goes once the database has deleted it; a failed delete leaves the
    // dialog open.
    QCoro::Task<void> deleteNote(QVariant id, QPointer<DialogLayer> dialog);

    QStackedLayout* m_stack;
    QWidget* m_loading;
    QLabel* m_error;
    QWidget* m_listPage;
    Controller* m_rows; // tells the model of the changes to m_notes
    QList<Row> m_notes;
    RowListModel* m_model;
    SavedItemsView* m_view;
    int m_reads = 0; // only the latest read is shown
};
