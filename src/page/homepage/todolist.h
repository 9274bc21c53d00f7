#pragma once

#include "tools/database/database.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

// The notepad on the quick-start tab: the notes of "todolist" by title, an add button, and per note
// a delete button; a click on a note opens it in "/todoedit". Every rebuild reads all rows again.
class TodoListWindow : public QWidget {
    Q_OBJECT
public:
    explicit TodoListWindow(QWidget* parent = nullptr);

    // Reads the notes again and shows them (or the read's error) when the read ends.
    QCoro::Task<void> rebuild();

private:
    QCoro::Task<void> addNote();
    QCoro::Task<void> openNote(Row row);
    void askDelete(QVariant id);
    void showRows(const QList<Row>& rows);

    QStackedLayout* m_stack;
    QWidget* m_loading;
    QLabel* m_error;
    QWidget* m_listPage;
    QVBoxLayout* m_lines;
    int m_reads = 0; // only the latest read is shown
};
