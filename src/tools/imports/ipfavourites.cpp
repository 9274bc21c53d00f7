#include "tools/imports/ipfavourites.h"

#include "tools/imports/logins.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Key {
    const char* name;
    QString IpData::*field;
    std::optional<IpField> check;
};

const Key keys[] = {
    { "name", &IpData::name, std::nullopt },
    { "ipaddress", &IpData::ipaddress, IpField::Ip },
    { "mask", &IpData::mask, IpField::Mask },
    { "gateway", &IpData::gateway, IpField::Gateway },
    { "dns1", &IpData::dns1, IpField::Dns1 },
    { "dns2", &IpData::dns2, IpField::Dns2 },
};

} // namespace

QByteArray favouritesJson(const QList<Row>& favourites)
{
    QJsonArray entries;
    for (const Row& row : favourites) {
        QJsonObject entry;
        for (const Key& key : keys) {
            const QVariant value = row.value(QLatin1String(key.name));
            entry.insert(QLatin1String(key.name), value.isNull() ? QString() : value.toString());
        }
        entries.append(entry);
    }
    return QJsonDocument(entries).toJson(QJsonDocument::Indented);
}

FavouritesRead readFavouritesJson(const QByteArray& bytes)
{
    FavouritesRead result;
    if (bytes.size() > maxFavouritesFileBytes) {
        result.error = QStringLiteral("文件过大,不是配置文件");
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = QStringLiteral("文件不是有效的JSON (第%1个字符: %2)")
                           .arg(parseError.offset)
                           .arg(parseError.errorString());
        return result;
    }
    if (!document.isArray()) {
        result.error = QStringLiteral("文件内容不是配置列表");
        return result;
    }
    const QJsonArray entries = document.array();
    if (entries.size() > maxImportEntries) {
        result.error = QStringLiteral("配置超过%1条,未导入").arg(maxImportEntries);
        return result;
    }
    for (qsizetype at = 0; at < entries.size(); ++at) {
        const QString position = QStringLiteral("第%1条").arg(at + 1);
        if (!entries[at].isObject()) {
            result.problems << position + QStringLiteral(": 不是配置");
            continue;
        }
        const QJsonObject entry = entries[at].toObject();
        IpData favourite;
        QStringList faults;
        for (const Key& key : keys) {
            const QJsonValue value = entry.value(QLatin1String(key.name));
            if (!value.isUndefined() && !value.isNull() && !value.isString()) {
                faults << QStringLiteral("%1 不是文本").arg(QLatin1String(key.name));
                continue;
            }
            favourite.*key.field = value.toString();
            const QString message = key.check ? ipFieldMessage(*key.check, favourite.*key.field) : QString();
            if (!message.isEmpty()) {
                faults << message;
            }
        }
        if (!faults.isEmpty()) {
            const QString shown = favourite.name.isEmpty() ? favourite.ipaddress : favourite.name;
            result.problems << (shown.isEmpty() ? position : position + u' ' + shown) + QStringLiteral(": ")
                    + faults.join(QStringLiteral(", "));
            continue;
        }
        result.favourites << favourite;
    }
    return result;
}
