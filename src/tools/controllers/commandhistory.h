#pragma once

#include "tools/barcompletion.h"
#include "tools/controller.h"

#include <QCoro/QCoroTask>

// The command bar's history and what it offers while the user types. The history is read from the
// database the first time it is needed, not at start-up. Signals "history" when the lines changed.
class CommandHistory : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("history");
    // The history keeps this many lines.
    static constexpr int keep = 100;

    using Controller::Controller;

    // The lines run, newest first, as far as read.
    QStringList lines;

    // Reads the history once; later calls return at once.
    QCoro::Task<void> load();
    // A command text the bar runs: kept (without a password, see barHistoryLine) in the database
    // and at the front of `lines`. Other texts are not commands and are not kept.
    QCoro::Task<void> remember(QString text);

    // The offers for the typed text, from the history and from the quick-launch entries, IP favourites
    // and saved logins as their controllers hold them now.
    QStringList completions(const QString& typed) const;

private:
    bool m_loaded = false;
    bool m_loading = false;
};
