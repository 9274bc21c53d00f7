#pragma once

// The ping tool's logic apart from its run: the checks of the typed options, the handler that turns
// ping's output into timestamped lines of the output window, and the timestamp text.

#include "tools/platform/pingform.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Local date and time as "2024-05-01 09:03:07", no fractions.
QString timestampText(const QDateTime& time);

// The first refused option's message, in the order the tool checks them; nullopt when all may go.
// The number fields accept dots as they are typed, but only whole numbers can be passed on.
std::optional<QString> checkPingOptions(const PingOptions& options);

// Cuts ping's decoded output into lines. Pieces end anywhere; a line is shown once its line feed has
// arrived. The start line and the replies go out as they come, a batch of other lines only when its
// piece ended with a line feed (ping writes its statistics in one piece).
class PingLineHandler {
public:
    // The text to append for this piece (each line after the timestamp and two blanks), or nullopt
    // when nothing is to be shown yet.
    std::optional<QString> handle(const QString& piece, const QString& timestamp);

    const QString& remainder() const { return m_remainder; }
    const QStringList& pending() const { return m_pending; }

private:
    QString m_remainder;
    QStringList m_pending;
};
