#pragma once

#include <QWidget>

class CommandHistory;
class QLineEdit;
class QListWidget;

// "快速命令行": one line for a command; Enter runs it through the command gate, and any other text opens
// the file search page with it. The text stays in the field; the icon at its end empties it.
//
// While the user types, a list under the field offers lines run before and the names the commands
// take; Up and Down choose, Tab or Enter puts the chosen one into the field, Esc closes the list. Enter
// with nothing chosen runs the text as it stands. The list is made when it is first needed.
class SearcBar : public QWidget {
    Q_OBJECT
public:
    explicit SearcBar(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter();
    void offer(const QString& typed);
    bool offersShown() const;
    void accept(int row);
    void closeOffers();

    QLineEdit* m_field;
    CommandHistory* m_history;
    QListWidget* m_offers = nullptr;
    bool m_historyPending = false; // the history is being read for the first time
};
