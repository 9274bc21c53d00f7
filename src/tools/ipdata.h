#pragma once

#include "tools/database/database.h"

#include <QString>

#include <optional>

// One saved set of IP settings: a row of the "ipdata" table; without id, the six texts of the IP form.
struct IpData {
    std::optional<qlonglong> id; // none for a set not stored yet: the database gives it one
    QString name;
    QString ipaddress;
    QString mask;
    QString gateway;
    QString dns1;
    QString dns2;

    Row toMap() const;
};

// The checked fields of the IP form (the name is not checked).
enum class IpField { Ip, Mask, Gateway, Dns1, Dns2 };

// What a field says about its text: "" when it passes. The address and the mask must be given; the
// others may be empty, and any text must be an IPv4 address.
QString ipFieldMessage(IpField field, const QString& text);
bool ipFormValid(const IpData& form);
