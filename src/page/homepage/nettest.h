#pragma once

#include "page/terminalpage/logininputs.h"
#include "tools/shell/command.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class TestDataControl;
enum class QuickButton;

// "快速检测&登录": one target with an optional port, user name and password, and eleven buttons in four
// rows that test the target (ping, port test, trace) or log in to it. The inputs are the panel's own.
class NetTestWindow : public QWidget {
    Q_OBJECT
public:
    explicit NetTestWindow(QWidget* parent = nullptr);

private:
    void press(QuickButton button);

    TestDataControl* m_controller;
    LoginInputs m_fields;
};

// The command window: starts the command and shows its output as it arrives, in a modal dialog that a
// click beside it leaves open. "返回" (or any other way the dialog closes) ends the command when it still
// runs. Returns at once.
void cmmdWindow(QWidget* context, QString program, QStringList arguments);
void cmmdWindow(QWidget* context, Command command);

// The TCP test window: starts the port test and shows its result once it ends. A click beside it or
// "返回" closes it; the test goes on and its result stays in the controller. Returns at once.
void tcpTestWindow(QWidget* context, QString host, QString port);
