#include "tools/ipdata.h"

#include "tools/ipcheck.h"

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
