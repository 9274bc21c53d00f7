#include "tools/controllers/ipdatacontroller.h"

#include "tools/imports/importrows.h"
#include "tools/imports/ipfavourites.h"
#include "tools/imports/logins.h"
#include "tools/ipcheck.h"
#include "tools/ipconfig.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>

int selectedCardIndex = 0;

namespace {

const QString ipTable = QStringLiteral("ipdata");

} // namespace

const QStringList& IpDataController::formKeys()
{
    static const QStringList keys { "name", "idx", "ipaddress", "mask", "gateway", "dns1", "dns2" };
    return keys;
}

IpDataController::IpDataController(QObject* parent)
    : Controller(parent)
    , m_readCards(&getNetCardInfo)
{
    for (const QString& key : formKeys()) {
        formData.insert(key, key == QLatin1String("name") ? QString() : loadingText);
    }

    // Shown until the first read ends.
    CardRecord placeholder;
    for (const char* key : { "idx", "cardname", "description", "status", "ipaddress", "mask", "gateway",
             "dns1", "dns2", "dncpEable" }) {
        placeholder.insert(QString::fromLatin1(key), loadingText);
    }
    placeholder.insert(QStringLiteral("listindex"), QStringLiteral("0"));
    placeholder.insert(QStringLiteral("name"), QString());
    placeholder.insert(QStringLiteral("errstr"), QString());
    cards.append(placeholder);

    Row favourite;
    favourite.insert(QStringLiteral("id"), QStringLiteral("0"));
    favourite.insert(QStringLiteral("name"), QStringLiteral("loading"));
    for (const char* key : { "ipaddress", "mask", "gateway", "dns1", "dns2" }) {
        favourite.insert(QString::fromLatin1(key), loadingText);
    }
    favourites.append(favourite);
}

CardRecord IpDataController::chosenCard() const
{
    if (cards.isEmpty()) {
        return {};
    }
    return cards.at(qBound(0, selectedCardIndex, int(cards.size()) - 1));
}

QCoro::Task<void> IpDataController::initDate()
{
    QPointer<IpDataController> self(this);
    auto read = m_readCards();
    QList<CardRecord> fresh = co_await std::move(read);
    if (!self || fresh.isEmpty()) {
        co_return;
    }
    cards = std::move(fresh);
    // A card that went away (fewer cards than before): the last one that is still there is chosen.
    if (selectedCardIndex >= cards.size() || selectedCardIndex < 0) {
        selectedCardIndex = int(cards.size()) - 1;
    }
    upData(chosenCard());
    update({ QStringLiteral("ipform"), QStringLiteral("ipinfo") });
}

void IpDataController::upData(const QVariantMap& data)
{
    for (const QString& key : formKeys()) {
        formData.insert(key, textOf(data, key));
    }
    update({ QStringLiteral("ipform") });
}

void IpDataController::upData(const CardRecord& card)
{
    QVariantMap data;
    for (auto it = card.constBegin(); it != card.constEnd(); ++it) {
        data.insert(it.key(), it.value());
    }
    upData(data);
}

QCoro::Task<void> IpDataController::initIpColeection()
{
    QPointer<IpDataController> self(this);
    auto query = queryallDataFromTable(ipTable);
    QList<Row> rows = co_await std::move(query);
    if (!self) {
        co_return;
    }
    favourites = std::move(rows);
    update({ listId });
}

QCoro::Task<void> IpDataController::deleteFavourite(QVariant id)
{
    QPointer<IpDataController> self(this);
    QVariantList ids;
    ids << id;
    auto remove = deleteData(ipTable, ids);
    co_await std::move(remove);
    if (!self) {
        co_return;
    }
    if (holdsStoredRows(favourites)) {
        removeRow(favourites, listId, id);
        co_return;
    }
    auto reload = initIpColeection();
    co_await std::move(reload);
}

void IpDataController::chooseCard(int listIndex)
{
    selectedCardIndex = listIndex;
    upData(chosenCard());
    refreshCards();
}

void IpDataController::refreshCards()
{
    startDetached(initDate(), "card list read");
}

AddressChange IpDataController::afterChange()
{
    // A change that worked reads the cards again, unless this controller is gone by then.
    AddressChange how = m_change;
    how.afterChange = [self = QPointer<IpDataController>(this)]() {
        if (self) {
            self->refreshCards();
        }
    };
    return how;
}

QMap<QString, QString> IpDataController::settingsFor(const QString& name, const Row& values) const
{
    QMap<QString, QString> settings;
    settings.insert(QStringLiteral("name"), name);
    settings.insert(QStringLiteral("idx"), chosenCard().value(QStringLiteral("idx")));
    settings.insert(QStringLiteral("ip"), values.value(QStringLiteral("ipaddress")).toString());
    for (const char* key : { "mask", "gateway", "dns1", "dns2" }) {
        settings.insert(QString::fromLatin1(key), values.value(QString::fromLatin1(key)).toString());
    }
    return settings;
}

bool IpDataController::applySettings(Context context, IpData form)
{
    if (!ipFormValid(form)) {
        reportError(context, formError);
        return false;
    }
    reportResult(context, setIP(settingsFor(form.name, form.toMap()), afterChange()));
    return true;
}

void IpDataController::applyDhcp(Context context)
{
    reportResult(context, setDHCP(chosenCard().value(QStringLiteral("idx")), afterChange()));
}

bool IpDataController::applyFavourite(Context context, QString nameOrAddress)
{
    for (const Row& favourite : std::as_const(favourites)) {
        if (favourite.value(QStringLiteral("name")).toString() == nameOrAddress
            || favourite.value(QStringLiteral("ipaddress")).toString() == nameOrAddress) {
            QMap<QString, QString> settings = settingsFor(QString(), favourite);
            settings.remove(QStringLiteral("name"));
            reportResult(context, setIP(settings, afterChange()));
            return true;
        }
    }
    reportError(context, noFavourite);
    return false;
}

QCoro::Task<bool> IpDataController::saveFavourite(Context context, IpData form)
{
    if (!ipFormValid(form)) {
        reportError(context, formError);
        co_return false;
    }
    QPointer<IpDataController> self(this);
    const Row row = form.toMap();
    auto save = saveRow(context, ipTable, row);
    const std::optional<qlonglong> id = co_await std::move(save);
    if (!self) {
        co_return true;
    }
    // The new row joins the list; a list not read yet, or a failed write, is read again whole.
    if (id && holdsStoredRows(favourites)) {
        placeRow(favourites, listId, storedRow(ipTable, row, *id));
        co_return true;
    }
    auto reload = initIpColeection();
    co_await std::move(reload);
    co_return true;
}

namespace {

// The six texts of a set, for telling one saved already.
QString favouriteIdentity(const Row& row)
{
    QStringList texts;
    for (const char* column : { "name", "ipaddress", "mask", "gateway", "dns1", "dns2" }) {
        texts << row.value(QLatin1String(column)).toString();
    }
    return texts.join(QChar(0x1f));
}

} // namespace

QCoro::Task<bool> IpDataController::exportFavourites(Context context, QString path)
{
    auto query = queryallDataFromTable(ipTable);
    const QList<Row> rows = co_await std::move(query);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(favouritesJson(rows)) < 0 || !file.commit()) {
        reportError(context,
            QStringLiteral("导出配置出错,无法写入 %1: %2")
                .arg(QDir::toNativeSeparators(path), file.errorString()));
        co_return false;
    }
    reportInfo(
        context, QStringLiteral("已导出%1条配置到 %2").arg(rows.size()).arg(QDir::toNativeSeparators(path)));
    co_return true;
}

QCoro::Task<void> IpDataController::importFavourites(Context context, QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportError(context,
            QStringLiteral("导入配置出错,无法读取 %1: %2")
                .arg(QDir::toNativeSeparators(path), file.errorString()));
        co_return;
    }
    const FavouritesRead read = readFavouritesJson(file.read(maxFavouritesFileBytes + 1));
    file.close();
    if (!read.error.isEmpty()) {
        reportError(context, QStringLiteral("导入配置出错,") + read.error);
        co_return;
    }
    QPointer<IpDataController> self(this);
    QList<Row> rows;
    for (const IpData& favourite : read.favourites) {
        Row row = favourite.toMap();
        row.remove(QStringLiteral("id"));
        rows << row;
    }
    auto save = saveNewRows(ipTable, rows, &favouriteIdentity);
    const ImportedRows saved = co_await std::move(save);
    if (self) {
        auto reload = initIpColeection();
        co_await std::move(reload);
    }
    reportInfo(context, importReport(saved.added, saved.skipped, read.problems));
}

void IpDataController::loadFavourite(const Row& favourite)
{
    // upData makes texts of the values; the "idx" stays that of the chosen card.
    QVariantMap data = favourite;
    data.insert(QStringLiteral("idx"), formData.value(QStringLiteral("idx")));
    upData(data);
}
