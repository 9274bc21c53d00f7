#pragma once

// Tables written for spreadsheet programs: UTF-8 with a byte-order mark (so that they read the
// Chinese header as UTF-8), a header row, lines ended by CR LF, fields quoted where they must be.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One field as it stands in a line: in double quotes (inner ones doubled) when it holds a comma, a
// double quote or a line break.
QString csvField(const QString& text);
QByteArray csvDocument(const QStringList& header, const QList<QStringList>& rows);

// Writes the bytes to the file through a temporary file in the same folder that replaces it only when
// complete, so a failed write leaves nothing half written. The error text, or nothing when written.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);
