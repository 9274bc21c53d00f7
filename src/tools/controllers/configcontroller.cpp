#include "tools/controllers/configcontroller.h"

#include "tools/controllers/terminalcontroller.h"
#include "tools/paths.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QFile>
#include <QPointer>

ConfigController::ConfigController(QObject* parent)
    : Controller(parent)
{
}

LaunchSettings launchSettings()
{
    LaunchSettings settings;
    if (const auto* config = Registry::tryFind<ConfigController>(ConfigController::tag)) {
        // Missing and null both read as absent.
        const auto value = [config](const char* key) -> std::optional<QString> {
            const QVariant stored = config->configData.value(QString::fromLatin1(key));
            return stored.isNull() ? std::nullopt : std::optional<QString>(stored.toString());
        };
        settings.termType = value("selectTermType");
        settings.secureCRTPath = value("secureCRTPath").value_or(QString());
        settings.xshellPath = value("xshellPath").value_or(QString());
        settings.os = config->clientForms;
    }
    if (const auto* terminal = Registry::tryFind<TerminalController>(TerminalController::tag)) {
        settings.serial = SerialLine { terminal->serialPort, terminal->baudRate };
    }
    return settings;
}

const QStringList& ConfigController::storedKeys()
{
    static const QStringList keys { "themeColor", "themeLightMode", "selectTermType", "secureCRTPath",
        "xshellPath", "scanLogPath", "windowsMinHotKey", "windowsMaxHotKey", "userName", "passWord", "tag" };
    return keys;
}

QCoro::Task<void> ConfigController::initConfigData()
{
    QPointer<ConfigController> self(this);
    Row row;
    QVariantList ids;
    ids << 1;
    try {
        auto read = queryDataFromTableWhere(ids);
        row = co_await std::move(read);
    } catch (const std::exception&) {
        // No row 1 yet (or no table yet on a first start): the record stays empty.
        co_return;
    }
    if (self) {
        self->configData = row;
        Q_EMIT self->recordLoaded();
    }
}

QCoro::Task<void> ConfigController::upDataConfigPage(Context context)
{
    QPointer<ConfigController> self(this);
    Row row;
    row.insert(QStringLiteral("id"), 1);
    for (const QString& key : storedKeys()) {
        row.insert(key, configData.value(key));
    }
    auto save = saveData(context, QStringLiteral("configdata"), row);
    co_await std::move(save);
    if (self) {
        self->update({ QStringLiteral("config") });
    }
}

QCoro::Task<void> ConfigController::storeWith(Context context, Row changes)
{
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        configData.insert(change.key(), change.value());
    }
    auto store = upDataConfigPage(std::move(context));
    co_await std::move(store);
}

QCoro::Task<void> ConfigController::chooseTermType(Context context, int index)
{
    return storeWith(std::move(context), { { termTypeKey, termTypes.value(index) } });
}

QCoro::Task<void> ConfigController::setClientPath(Context context, QString key, QString path)
{
    return storeWith(std::move(context), { { key, path.isNull() ? QVariant() : QVariant(path) } });
}

QCoro::Task<void> ConfigController::setHotkey(Context context, QString text)
{
    return storeWith(std::move(context), { { hotkeyKey, text } });
}

QCoro::Task<void> ConfigController::setTheme(Context context, QString color, QString mode)
{
    return storeWith(std::move(context), { { themeColorKey, color }, { themeModeKey, mode } });
}

QCoro::Task<void> ConfigController::setScanLogFolder(Context context, QString folder)
{
    return storeWith(std::move(context), { { scanLogPathKey, folder } });
}

QCoro::Task<void> ConfigController::loadReadme()
{
    QFile file(programPaths().readmeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        co_return;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        co_return;
    }
    readmeText = QString::fromUtf8(text);
    upDataAboutPage();
}

ConfigController* initConfigData()
{
    ConfigController* controller = Registry::put<ConfigController>(ConfigController::tag);
    startDetached(controller->initConfigData(), "configuration load");
    return controller;
}
