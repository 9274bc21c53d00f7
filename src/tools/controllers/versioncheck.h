#pragma once

#include "tools/context.h"
#include "tools/upgrade.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

// Fetches the version document once, keeps what it announces in the "config" controller (made when
// there is none) and announces a newer version. Silent on every failure.
QCoro::Task<void> getVersion(Context context);

// The same against a chosen address; extra CA certificates are trusted for this request only.
QCoro::Task<void> getVersion(Context context, QString url, QList<QSslCertificate> extraCaCertificates,
    std::chrono::milliseconds deadline = versionCheckDeadline);
