#include "tools/upgrade.h"
#include "tools/desktop/logcategories.h"

#include "tools/signalwait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <cmath>
#include <memory>

QString versionText(double version)
{
    // Fixed notation, so that no version is ever shown with an exponent.
    QString text = QString::number(version, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && std::isfinite(version)) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString updateUrl()
{
    const QString host = QStringLiteral(VARNEK_UPDATE_HOST);
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host + QStringLiteral("/vnk.json");
}

namespace {

// The reply ends the wait from inside its own signals (an abort from readyRead or downloadProgress
// finishes it there and then), and goes on using itself after they return: it and its manager are
// deleted from the event loop, never on the way out of the coroutine.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QString cutForNotice(const QString& text)
{
    if (text.size() <= maxNoticeTextLength) {
        return text;
    }
    qsizetype end = maxNoticeTextLength;
    // Never split a surrogate pair.
    if (text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return text.left(end) + QStringLiteral("…");
}

} // namespace

QString newVersionNotice(double version, const QString& description, const QString& url1, const QString& url2)
{
    return QStringLiteral("发现新版本:V") + versionText(version) + QStringLiteral("\n  更新内容：\n")
        + cutForNotice(description) + QStringLiteral("\n\n  发布地址:\n") + cutForNotice(url1)
        + QStringLiteral("\n") + cutForNotice(url2);
}

QCoro::Task<std::optional<VersionDocument>> fetchVersionDocument(
    QString url, QList<QSslCertificate> extraCaCertificates, std::chrono::milliseconds deadline)
{
    // The document is only ever fetched over HTTPS; any other address counts as unreachable.
    if (QUrl(url).scheme() != QLatin1String("https")) {
        qCDebug(lcVersion, "no update server named: version check skipped");
        co_return std::nullopt;
    }
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    QNetworkRequest request { QUrl(url) };
    request.setTransferTimeout(15000);
    if (!extraCaCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(extraCaCertificates);
        request.setSslConfiguration(ssl);
    }
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(manager->get(request));
    QNetworkReply* r = reply.get();
    // An answer that is too large or too slow is abandoned; the abort ends it as a failure.
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [r](qint64 received, qint64 total) {
        if (received > maxVersionDocumentSize || total > maxVersionDocumentSize) {
            r->abort();
        }
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, [r]() {
        if (r->bytesAvailable() > maxVersionDocumentSize) {
            r->abort();
        }
    });
    QTimer::singleShot(deadline, r, [r]() { r->abort(); });
    // The reply's own signal, awaited: the Windows build has QCoro's header-only parts alone.
    if (!r->isFinished()) {
        co_await signalEmitted(r, &QNetworkReply::finished);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200
        || reply->bytesAvailable() > maxVersionDocumentSize) {
        qCInfo(
            lcVersion, "version check failed: %s (HTTP status %d)", qPrintable(reply->errorString()), status);
        co_return std::nullopt;
    }
    co_return readVersionDocument(reply->readAll());
}
