#pragma once

#include "tools/controllers/networktestcontroller.h"

#include <QWidget>

class PingGraphWindow;
class QPlainTextEdit;
class QStackedWidget;
class ScanResultsWindow;

// "信息窗口": the output text of the ping tool and the scanner, selectable, in a 600 x 600 card. Beside
// its heading, "扫描结果" and "Ping图表" show the latest scan's finds and ping run's graph in the same
// card instead; each is built when first chosen.
class OutPutWindow : public QWidget {
    Q_OBJECT
public:
    explicit OutPutWindow(QWidget* parent = nullptr);

    // The text the window shows (line ends as plain line feeds).
    QString shownText() const;
    // 0 the output, 1 the scan results, 2 the ping graph.
    void showPage(int page);
    // Null until first shown.
    ScanResultsWindow* results() const { return m_results; }
    PingGraphWindow* pingGraph() const { return m_pingGraph; }

private:
    void refresh();

    NetworktestController* m_controller;
    QPlainTextEdit* m_text;
    QStackedWidget* m_pages;
    ScanResultsWindow* m_results = nullptr;
    PingGraphWindow* m_pingGraph = nullptr;
    // Where the text shown stands in the controller's output: what came after it is appended.
    OutputMark m_shown;
};
