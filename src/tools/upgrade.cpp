#include "tools/upgrade.h"

#include "tools/controllers/configcontroller.h"
#include "tools/registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <cctype>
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

namespace {

class VersionFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString requiredText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) {
        throw VersionFormatError(std::string("missing text ") + key);
    }
    return value.toString();
}

// Whether the top-level member "version" is written as a number with a fraction or an exponent.
// The JSON parser keeps whole values such as 1.0 as integers, so only the text tells 1.0 from 1.
bool versionWrittenAsFraction(const QByteArray& json)
{
    int depth = 0;
    bool expectKey = false;
    bool written = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            ++depth;
            expectKey = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',') {
            expectKey = depth == 1;
        } else if (c == '"') {
            const qsizetype start = i;
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                if (json[i] == '\\') {
                    ++i;
                }
            }
            if (!expectKey) {
                continue;
            }
            expectKey = false;
            // Keys may hold escapes; let the parser decode this one.
            const QJsonArray key
                = QJsonDocument::fromJson("[" + json.mid(start, i - start + 1) + "]").array();
            if (key.size() != 1 || key.first().toString() != QLatin1String("version")) {
                continue;
            }
            qsizetype j = i + 1;
            while (j < json.size()
                && (json[j] == ':' || json[j] == ' ' || json[j] == '\t' || json[j] == '\n'
                    || json[j] == '\r')) {
                ++j;
            }
            written = false;
            for (; j < json.size()
                 && (std::isdigit(uchar(json[j])) || QByteArrayView("+-.eE").contains(json[j]));
                 ++j) {
                written = written || QByteArrayView(".eE").contains(json[j]);
            }
            // Later duplicates win, as they do for the parser.
            i = j - 1;
        }
    }
    return written;
}

// Applies the document step by step; a failing step leaves what was set before it.
void applyDocument(ConfigController* config, const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        throw VersionFormatError("not a JSON object");
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    // Only a number with a fractional part counts as a version: 0.38 or 1.0, not 1 nor "0.38".
    if (!version.isDouble()
        || (version.toVariant().typeId() != QMetaType::Double && !versionWrittenAsFraction(body))) {
        throw VersionFormatError("version is not a fractional number");
    }
    config->latestVersion = version.toDouble();
    const QJsonValue contexts = root.value(QStringLiteral("contexts"));
    if (!contexts.isObject()) {
        throw VersionFormatError("missing contexts");
    }
    const QJsonObject details = contexts.toObject();
    config->updateDescription = requiredText(details, "description");
    config->upgradeUrl1 = requiredText(details, "upgradeurl1");
    config->upgradeUrl2 = requiredText(details, "upgradeurl2");
    config->upDataAboutPage();
}

} // namespace

QCoro::Task<void> getVersion(Context context)
{
    return getVersion(context, updateUrl(), {});
}

QCoro::Task<void> getVersion(Context context, QString url, QList<QSslCertificate> extraCaCertificates,
    std::chrono::milliseconds deadline)
{
    ConfigController* config = Registry::put<ConfigController>(ConfigController::tag);
    QPointer<ConfigController> guard(config);
    // The document is only ever fetched over HTTPS; any other address counts as unreachable.
    if (QUrl(url).scheme() == QLatin1String("https")) {
        auto manager = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request { QUrl(url) };
        request.setTransferTimeout(15000);
        if (!extraCaCertificates.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(extraCaCertificates);
            request.setSslConfiguration(ssl);
        }
        std::unique_ptr<QNetworkReply> reply(manager->get(request));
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
        co_await r;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (guard && reply->error() == QNetworkReply::NoError && status == 200
            && reply->bytesAvailable() <= maxVersionDocumentSize) {
            try {
                applyDocument(config, reply->readAll());
            } catch (const VersionFormatError&) {
                // A malformed document ends the check without a message.
            }
        }
    }
    if (guard && config->latestVersion > programVersion) {
        reportInfo(context,
            newVersionNotice(
                config->latestVersion, config->updateDescription, config->upgradeUrl1, config->upgradeUrl2));
    }
}
