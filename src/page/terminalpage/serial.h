#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class TerminalController;

// "串口登录": the machine's serial ports, a baud rate, "刷新" to list the ports again and "开始" to open
// the configured client on the line. The menus follow the controller on "serial"; building the panel
// lists the ports.
class SeriallWindow : public QWidget {
    Q_OBJECT
public:
    explicit SeriallWindow(QWidget* parent = nullptr);

    // The baud rates offered, in the menu's order.
    static const QStringList& baudRates();

private:
    void refresh();
    void start();

    TerminalController* m_controller;
    QComboBox* m_ports = nullptr;
    QComboBox* m_baudRates = nullptr;
};
