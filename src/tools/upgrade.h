#pragma once

#include "tools/versiondocument.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The program's own version: the project version the build was made with.
inline constexpr double programVersion = VARNEK_VERSION;

// Shortest decimal form with at least one digit after the point: 0.0, 0.38, 1.0.
QString versionText(double version);

// The version document's address: "/vnk.json" on the update server chosen when the program is
// built; empty when none was chosen, and then no check is made.
QString updateUrl();

// A version document is a few hundred bytes; an answer larger than this is abandoned unread.
inline constexpr qint64 maxVersionDocumentSize = 64 * 1024;

// The check gives up on an answer that has not ended by then, however steadily it trickles in.
inline constexpr std::chrono::milliseconds versionCheckDeadline { 30000 };

// The notice shows at most this many characters of each announced text; longer ones are cut and end
// with "…", so a wordy or hostile document cannot stall the window that lays the notice out.
inline constexpr qsizetype maxNoticeTextLength = 2000;

// The text of the new-version notice.
QString newVersionNotice(
    double version, const QString& description, const QString& url1, const QString& url2);

// Fetches the version document at the address once; extra CA certificates are trusted for this request
// only. None when the address is not HTTPS, the server cannot be reached or verified, or the answer
// is not a whole 200 within the limits above.
QCoro::Task<std::optional<VersionDocument>> fetchVersionDocument(QString url,
    QList<QSslCertificate> extraCaCertificates, std::chrono::milliseconds deadline = versionCheckDeadline);
