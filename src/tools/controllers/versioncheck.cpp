#include "tools/controllers/versioncheck.h"

#include "tools/controllers/configcontroller.h"
#include "tools/registry.h"

#include <QPointer>

namespace {

// Applies the document in its order; a value that could not be read ends it, leaving what came before.
void applyDocument(ConfigController* config, const VersionDocument& document)
{
    if (!document.version) {
        return;
    }
    config->latestVersion = *document.version;
    if (!document.description) {
        return;
    }
    config->updateDescription = *document.description;
    if (!document.upgradeUrl1) {
        return;
    }
    config->upgradeUrl1 = *document.upgradeUrl1;
    if (!document.upgradeUrl2) {
        return;
    }
    config->upgradeUrl2 = *document.upgradeUrl2;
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
    auto fetch = fetchVersionDocument(std::move(url), std::move(extraCaCertificates), deadline);
    const std::optional<VersionDocument> document = co_await std::move(fetch);
    if (guard && document) {
        applyDocument(config, *document);
    }
    if (guard && config->latestVersion > programVersion) {
        reportInfo(context,
            newVersionNotice(
                config->latestVersion, config->updateDescription, config->upgradeUrl1, config->upgradeUrl2));
    }
}
