#pragma once

#include <QWidget>

class QLineEdit;

// "快速命令行": one line for a command; Enter runs it through the command gate, and any other text opens
// the file search page with it. The text stays in the field; the icon at its end empties it.
class SearcBar : public QWidget {
    Q_OBJECT
public:
    explicit SearcBar(QWidget* parent = nullptr);

private:
    void enter();

    QLineEdit* m_field;
};
