#pragma once

#include "page/layout/dialogs.h"

#include <QList>

#include <functional>
#include <initializer_list>

class QGridLayout;
class QLineEdit;
class QVBoxLayout;

// One input of an item's edit: its label, the column it edits and its hint.
struct EditField {
    QString label;
    const char* column;
    QString hint;
};

// The dialog of a saved item's edit: its title, then labelled inputs one under another, then whatever
// the caller adds. Only its own buttons close it: a half-edited item is not thrown away by a stray
// click beside it.
class EditDialog : public DialogLayer {
    Q_OBJECT
public:
    EditDialog(const QString& name, const QString& title);

    // An input under the previous one, with its label, hint and text (the cursor at its end). The
    // input is named `name`; a width of 0 leaves it the layout's.
    QLineEdit* addField(
        const QString& label, const QString& name, const QString& hint, const QString& text, int width = 0);
    // An input for each field in turn, named namePrefix + its column and holding textOf(column).
    QList<QLineEdit*> addFields(const QString& namePrefix, std::initializer_list<EditField> fields,
        const std::function<QString(const QString& column)>& textOf, int width = 0);
    // Where rows below the inputs go.
    QVBoxLayout* body() const { return m_body; }

protected:
    void reject() override { }

private:
    QVBoxLayout* m_body;
    QGridLayout* m_fields;
};
