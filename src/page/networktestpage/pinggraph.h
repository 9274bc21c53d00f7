#pragma once

#include "page/networktestpage/scanresults.h"

#include <QWidget>

class NetworktestController;
class PingSeries;
class QLabel;

// The latency of the latest ping run over time, drawn by hand: one column of pixels shows the range
// of the replies that fall into it (a day of replies in a few hundred columns), lost replies as marks
// along the bottom.
class PingGraph : public QWidget {
    Q_OBJECT
public:
    explicit PingGraph(PingSeries& series, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PingSeries& m_series;
};

// "Ping图表": the graph, the run's minimum, average, maximum, loss and jitter, and "导出Ping数据".
class PingGraphWindow : public QWidget {
    Q_OBJECT
public:
    explicit PingGraphWindow(QWidget* parent = nullptr);

    void setFileChooser(CsvFileChooser chooser) { m_chooser = std::move(chooser); }
    void exportRun();
    QString statisticsText() const;

private:
    void showStatistics();

    NetworktestController* m_controller;
    PingGraph* m_graph;
    QLabel* m_statistics;
    CsvFileChooser m_chooser;
};

// The statistics line under the graph.
QString pingStatisticsText(const PingSeries& series);
