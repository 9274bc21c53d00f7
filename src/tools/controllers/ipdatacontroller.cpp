#include "tools/controllers/ipdatacontroller.h"

#include "tools/ipcheck.h"
#include "tools/ipconfig.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QPointer>

int selectedCardIndex = 0;

namespace {

const QString ipTable = QStringLiteral("ipdata");

} // namespace

QString ipFieldMessage(IpField field, const QString& text)
{
    QString empty;
    QString format = QStringLiteral("地址格式错误!");
    if (field == IpField::Ip) {
        empty = QStringLiteral("IP地址不能为空!");
        format = QStringLiteral("IP地址格式错误!");
    } else if (field == IpField::Mask) {
        empty = QStringLiteral("子网掩码不能为空!");
        format = QStringLiteral("子网掩码格式错误!");
    }
    if (text.isEmpty()) {
        return empty;
    }
    return isIPv4Address(text) ? QString() : format;
}

bool ipFormValid(const IpData& form)
{
    return ipFieldMessage(IpField::Ip, form.ipaddress).isEmpty()
        && ipFieldMessage(IpField::Mask, form.mask).isEmpty()
        && ipFieldMessage(IpField::Gateway, form.gateway).isEmpty()
        && ipFieldMessage(IpField::Dns1, form.dns1).isEmpty()
        && ipFieldMessage(IpField::Dns2, form.dns2).isEmpty();
}

Row IpData::toMap() const
{
    Row row;
    row.insert(QStringLiteral("id"), id ? QVariant(*id) : QVariant());
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("ipaddress"), ipaddress);
    row.insert(QStringLiteral("mask"), mask);
    row.insert(QStringLiteral("gateway"), gateway);
    row.insert(QStringLiteral("dns1"), dns1);
    row.insert(QStringLiteral("dns2"), dns2);
    return row;
}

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

    // A change of the settings reads the cards again: those of the registered controller, whichever
    // instance installed this.
    setCardListHolder([]() -> CardListRefresh {
        QPointer<IpDataController> held = Registry::tryFind<IpDataController>(tag);
        if (!held) {
            return {};
        }
        return [held]() {
            if (held) {
                held->refreshCards();
            }
        };
    });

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
    reportResult(context, setIP(settingsFor(form.name, form.toMap())));
    return true;
}

void IpDataController::applyDhcp(Context context)
{
    reportResult(context, setDHCP(chosenCard().value(QStringLiteral("idx"))));
}

bool IpDataController::applyFavourite(Context context, QString nameOrAddress)
{
    for (const Row& favourite : std::as_const(favourites)) {
        if (favourite.value(QStringLiteral("name")).toString() == nameOrAddress
            || favourite.value(QStringLiteral("ipaddress")).toString() == nameOrAddress) {
            QMap<QString, QString> settings = settingsFor(QString(), favourite);
            settings.remove(QStringLiteral("name"));
            reportResult(context, setIP(settings));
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

void IpDataController::loadFavourite(const Row& favourite)
{
    // upData makes texts of the values; the "idx" stays that of the chosen card.
    QVariantMap data = favourite;
    data.insert(QStringLiteral("idx"), formData.value(QStringLiteral("idx")));
    upData(data);
}
