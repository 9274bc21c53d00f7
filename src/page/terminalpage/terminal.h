#pragma once

#include "page/terminalpage/logininputs.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class TerminalController;

// "终端登录": target, port, user name and password, one protocol out of eight, and the buttons that
// empty the form, save it as a saved login or start it. The boxes follow the controller on "terminal";
// the four inputs are the form's own. Constructing it brings the one TerminalController into being.
class TerminalWindow : public QWidget {
    Q_OBJECT
public:
    explicit TerminalWindow(QWidget* parent = nullptr);

private:
    void refresh();
    void clearAll();

    TerminalController* m_controller;
    LoginInputs m_fields;
    QList<QCheckBox*> m_boxes; // in the controller's protocol order
};
