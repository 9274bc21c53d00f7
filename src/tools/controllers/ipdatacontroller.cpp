#include "tools/controllers/ipdatacontroller.h"

#include <QPointer>

int selectedCardIndex = 0;

namespace {

const QString ipTable = QStringLiteral("ipdata");

} // namespace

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
    update({ QStringLiteral("ipcoleection") });
}

QCoro::Task<void> IpDataController::saveFavourite(Context context, IpData data)
{
    QPointer<IpDataController> self(this);
    auto save = saveData(context, ipTable, data.toMap());
    co_await std::move(save);
    if (!self) {
        co_return;
    }
    auto reload = initIpColeection();
    co_await std::move(reload);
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
    auto reload = initIpColeection();
    co_await std::move(reload);
}
