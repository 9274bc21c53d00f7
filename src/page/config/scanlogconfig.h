#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class ConfigController;
class QLineEdit;

// The folder in which every scan leaves its output and its finds once it ends; none by default.
class ScanLogConfigWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScanLogConfigWindow(QWidget* parent = nullptr);

private:
    void refresh();
    QCoro::Task<void> browse();

    ConfigController* config;
    QLineEdit* folderField;
};
