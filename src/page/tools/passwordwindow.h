#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class ToolsController;

// The password generator: length and count, the four character classes and the special characters;
// the passwords are shown in the result dialog.
class PasswordWindow : public QWidget {
    Q_OBJECT
public:
    explicit PasswordWindow(QWidget* parent = nullptr);

private:
    // Shows the controller's flags again; the text fields keep what was typed.
    void refresh();
    void clearAll();
    void start();

    ToolsController* m_controller;
    QLineEdit* lengthField;
    QLineEdit* countField;
    QLineEdit* specialField;
    QCheckBox* m_digits;
    QCheckBox* m_lower;
    QCheckBox* m_upper;
    QCheckBox* m_special;
};
