#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

class ConfigController;
class QButtonGroup;
class QLineEdit;

// Which terminal client starts SSH, Telnet and serial sessions, and where SecureCRT and Xshell are
// installed. Every change is stored at once.
class TerminalConfigWindow : public QWidget {
    Q_OBJECT
public:
    explicit TerminalConfigWindow(QWidget* parent = nullptr);

private:
    // Shows the record again: the chosen client and both paths.
    void refresh();
    QCoro::Task<void> browse(QString key);

    ConfigController* config;
    QButtonGroup* m_termTypes;
    QLineEdit* secureCrtPathField;
    QLineEdit* xshellPathField;
};
