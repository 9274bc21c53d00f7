#pragma once

#include <QRegularExpression>
#include <QString>

// The one IPv4 address check of the program (IP form, ping tool, scanner). Each part is 250-255,
// 200-249, three digits starting with 0 or 1 (so "001" passes), or 0-99 without a leading zero. The
// end is "\z", not "$": PCRE's "$" would also accept a text ending in a line break.
inline const QRegularExpression& ipv4Pattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(25[0-5]|2[0-4]\d|[0-1]\d{2}|[1-9]?\d)\.(25[0-5]|2[0-4]\d|[0-1]\d{2}|[1-9]?\d)\.)"
        R"((25[0-5]|2[0-4]\d|[0-1]\d{2}|[1-9]?\d)\.(25[0-5]|2[0-4]\d|[0-1]\d{2}|[1-9]?\d)\z)"));
    return pattern;
}

inline bool isIPv4Address(const QString& text)
{
    return ipv4Pattern().match(text).hasMatch();
}
