#include "tools/upgrade.h"

#include "tools/controllers/configcontroller.h"
#include "tools/registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <QCoro/QCoroNetworkReply>

#include <cmath>
#include <memory>

QString versionText(double version)
{
    QString text = QString::number(version, 'g', 17);
    // Prefer the shortest text that reads back as the same number.
    for (int precision = 1; precision <= 17; ++precision) {
        QString shorter = QString::number(version, 'g', precision);
        if (shorter.toDouble() == version) {
            text = shorter;
            break;
        }
    }
    if (!text.contains(u'.') && !text.contains(u'e') && std::isfinite(version)) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString updateUrl() { return QStringLiteral(VARNEK_UPDATE_URL); }

QString newVersionNotice(double version, const QString& description, const QString& url1, const QString& url2)
{
    return QStringLiteral("发现新版本:V") + versionText(version) + QStringLiteral("\n  更新内容：\n") + description
        + QStringLiteral("\n\n  发布地址:\n") + url1 + QStringLiteral("\n") + url2;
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

// Applies the document step by step; a failing step leaves what was set before it.
void applyDocument(ConfigController* config, const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        throw VersionFormatError("not a JSON object");
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    // Only a number written with a fractional part counts as a version; JSON integers are kept as
    // integers by the parser.
    if (!version.isDouble() || version.toVariant().typeId() != QMetaType::Double) {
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

QCoro::Task<void> getVersion(Context context) { return getVersion(context, updateUrl(), {}); }

QCoro::Task<void> getVersion(Context context, QString url, QList<QSslCertificate> extraCaCertificates)
{
    ConfigController* config = Registry::put<ConfigController>(ConfigController::tag);
    QPointer<ConfigController> guard(config);
    if (!url.isEmpty()) {
        auto manager = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request { QUrl(url) };
        request.setTransferTimeout(15000);
        if (!extraCaCertificates.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(extraCaCertificates);
            request.setSslConfiguration(ssl);
        }
        std::unique_ptr<QNetworkReply> reply(manager->get(request));
        co_await reply.get();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (guard && reply->error() == QNetworkReply::NoError && status == 200) {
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
