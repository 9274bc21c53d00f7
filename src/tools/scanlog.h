#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A finished (or stopped) scan kept on disk: its output window's text as scan-<date>-<time>.txt and,
// when given, the CSV of its finds beside it as scan-<date>-<time>.csv, both in the folder chosen on
// the options page. Each file is written whole or not at all. Yields an error text for the user, or
// an empty text when both files were written.
QString writeScanLog(
    const QString& folder, const QDateTime& when, const QString& text, const QByteArray& csv = {});
