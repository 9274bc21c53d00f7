#pragma once

#include "tools/controllers/networktestcontroller.h"

#include <QWidget>

class QPlainTextEdit;

// "信息窗口": the output text of the ping tool and the scanner, selectable, in a 600 x 600 card.
class OutPutWindow : public QWidget {
    Q_OBJECT
public:
    explicit OutPutWindow(QWidget* parent = nullptr);

    // The text the window shows (line ends as plain line feeds).
    QString shownText() const;

private:
    void refresh();

    NetworktestController* m_controller;
    QPlainTextEdit* m_text;
    // Where the text shown stands in the controller's output: what came after it is appended.
    OutputMark m_shown;
};
