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
// the page. When the store fails the user chooses: stay and try again, or leave and keep the text
// as a recovery copy, which the next open of the note offers back.
class TodoEditPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int titleMaxLength = 30;

    explicit TodoEditPage(Row note, QWidget* parent = nullptr);

    // Stores title and body into the note's row and closes the page. On a store error the page stays
    // and asks whether to stay or to leave with a recovery copy.
    QCoro::Task<void> saveAndReturn();

    // Texts of the two questions.
    static inline const QString stayText = QStringLiteral("留下重试");
    static inline const QString leaveText = QStringLiteral("离开并保留文本");
    static inline const QString restoreText = QStringLiteral("恢复");
    static inline const QString discardText = QStringLiteral("丢弃");

    // The stored body was not a valid Delta: the editor shows what could be read of it.
    bool bodyUnreadable() const { return m_bodyUnreadable; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSaveButton();
    void askAfterFailedSave(const QString& message);
    void leaveWithDraft();
    void offerDraft();

    Row note;
    QLineEdit* titleController;
    NoteEditor* editorController;
    RichTextToolbar* m_toolbar;
    QPushButton* m_save;
    bool m_bodyUnreadable = false;
    bool m_saving = false;
};
