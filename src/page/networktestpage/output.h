#pragma once

#include <QWidget>

class NetworktestController;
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
    QString m_shown;
};
