#pragma once

#include <QWidget>

class NetworktestController;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

// "IP扫描": the addresses, the scan method and the rate of a scan of one target or a range, started
// and stopped here, its findings going to the output window.
class ScanWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScanWindow(QWidget* parent = nullptr);
    // The scan's worker ends with the panel.
    ~ScanWindow() override;

private:
    // Shows the controller's flags, rate and progress again; the fields keep what was typed.
    void refresh();

    NetworktestController* m_controller;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QLineEdit* m_ports;
    QCheckBox* m_ping;
    QCheckBox* m_common;
    QCheckBox* m_custom;
    QCheckBox* m_rateEnabled;
    QSlider* m_rate;
    QLabel* m_rateLabel;
    QPushButton* m_startButton;
    QWidget* m_progressRow;
    QProgressBar* m_progress;
    QLabel* m_progressLabel;
};

// The rate slider's stops: 1 to 300 in 20 equal steps (1, 15.95, 30.9, ... 300).
double scanSliderValue(int stop);
int scanSliderStop(double rate);
// What the progress bar says: probes started of all, and the time left.
QString scanProgressText(qint64 started, qint64 total, qint64 secondsLeft);
