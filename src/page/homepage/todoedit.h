#pragma once

#include "tools/database/database.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class NoteEditor;
class QLineEdit;
class QPushButton;
class RichTextToolbar;

// A note opened for editing, as a full page over the window ("/todoedit", the note's row as its
// argument). Leaving it always saves: both the back button and "保存并返回" store the note and close
// the page.
class TodoEditPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int titleMaxLength = 30;

    explicit TodoEditPage(Row note, QWidget* parent = nullptr);

    // Stores title and body into the note's row and closes the page. On a store error the page stays.
    QCoro::Task<void> saveAndReturn();

    // The stored body was not a valid Delta: the editor shows what could be read of it.
    bool bodyUnreadable() const { return m_bodyUnreadable; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSaveButton();

    Row note;
    QLineEdit* titleController;
    NoteEditor* editorController;
    RichTextToolbar* m_toolbar;
    QPushButton* m_save;
    bool m_bodyUnreadable = false;
    bool m_saving = false;
};
