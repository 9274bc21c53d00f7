#include "page/layout/editdialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

EditDialog::EditDialog(const QString& name, const QString& title)
{
    setObjectName(name);
    m_body = new QVBoxLayout(frame());
    m_body->setContentsMargins(24, 14, 24, 14);
    m_body->setSpacing(8);
    m_body->addWidget(dialogTitle(title, frame()));
    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(8);
    m_fields->setVerticalSpacing(6);
    m_body->addLayout(m_fields);
}

QLineEdit* EditDialog::addField(
    const QString& label, const QString& name, const QString& hint, const QString& text, int width)
{
    const int row = m_fields->rowCount();
    auto* edit = new QLineEdit(frame());
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    if (width > 0) {
        edit->setFixedWidth(width);
    } else {
        edit->setMinimumWidth(320);
    }
    edit->setText(text);
    edit->setCursorPosition(int(edit->text().size()));
    m_fields->addWidget(new QLabel(label, frame()), row, 0);
    m_fields->addWidget(edit, row, 1);
    return edit;
}

QList<QLineEdit*> EditDialog::addFields(const QString& namePrefix, std::initializer_list<EditField> fields,
    const std::function<QString(const QString& column)>& textOf, int width)
{
    QList<QLineEdit*> edits;
    for (const EditField& field : fields) {
        const QString column = QLatin1String(field.column);
        edits.append(addField(field.label, namePrefix + column, field.hint, textOf(column), width));
    }
    return edits;
}
