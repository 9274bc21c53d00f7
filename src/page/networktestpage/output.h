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
    // What is known of the text shown last: its length and its first and last few characters. A copy
    // of the whole would share the controller's buffer and make its next append copy all of it.
    struct Mark {
        qsizetype length = -1;
        QString head;
        QString tail;
    };
    static Mark markOf(const QString& text);
    static bool continues(const QString& text, const Mark& mark);
    void refresh();

    NetworktestController* m_controller;
    QPlainTextEdit* m_text;
    Mark m_shown;
};
