#pragma once

#include <QWidget>

class NetworktestController;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "Ping工具": target and options of one ping, started and stopped here, its lines going to the
// output window.
class PingWindow : public QWidget {
    Q_OBJECT
public:
    explicit PingWindow(QWidget* parent = nullptr);

private:
    // Shows the controller's flags again; the fields keep what was typed.
    void refresh();
    void start();
    void stop();

    NetworktestController* m_controller;
    QLineEdit* m_target;
    QLineEdit* m_count;
    QLineEdit* m_size;
    QLineEdit* m_timeout;
    QLineEdit* m_ttl;
    QLineEdit* m_source;
    QCheckBox* m_loop;
    QCheckBox* m_setSource;
    QCheckBox* m_noFragment;
    QPushButton* m_start;
};
