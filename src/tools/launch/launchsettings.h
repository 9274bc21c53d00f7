#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the launchers read of the user's settings, at the moment of a start so that a changed setting
// applies to the next one. The controllers that hold these settings install the readers when they are
// made, and the readers ask the registered controller; until then nothing is configured.

// A key of the configuration record; none when it is missing, null, or no record is held.
std::optional<QString> configuredValue(const QString& key);
void setConfiguredValueReader(std::function<std::optional<QString>(const QString&)> reader);

inline const QString defaultBaudRate = QStringLiteral("9600");

// The serial line of the serial logins: the chosen port ("" when none is) and the baud rate.
struct SerialLine {
    QString port;
    QString baudRate = defaultBaudRate;
};

SerialLine chosenSerialLine();
void setSerialLineReader(std::function<SerialLine()> reader);
