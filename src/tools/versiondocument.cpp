#include "tools/versiondocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>

namespace {

std::optional<QString> text(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

// Whether the top-level member "version" is written as a number with a fraction or an exponent.
// The JSON parser keeps whole values such as 1.0 as integers, so only the text tells 1.0 from 1.
bool versionWrittenAsFraction(const QByteArray& json)
{
    int depth = 0;
    bool expectKey = false;
    bool written = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            ++depth;
            expectKey = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',') {
            expectKey = depth == 1;
        } else if (c == '"') {
            const qsizetype start = i;
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                if (json[i] == '\\') {
                    ++i;
                }
            }
            if (!expectKey) {
                continue;
            }
            expectKey = false;
            // Keys may hold escapes; let the parser decode this one.
            const QJsonArray key
                = QJsonDocument::fromJson("[" + json.mid(start, i - start + 1) + "]").array();
            if (key.size() != 1 || key.first().toString() != QLatin1String("version")) {
                continue;
            }
            qsizetype j = i + 1;
            while (j < json.size()
                && (json[j] == ':' || json[j] == ' ' || json[j] == '\t' || json[j] == '\n'
                    || json[j] == '\r')) {
                ++j;
            }
            written = false;
            for (; j < json.size()
                 && (std::isdigit(uchar(json[j])) || QByteArrayView("+-.eE").contains(json[j]));
                 ++j) {
                written = written || QByteArrayView(".eE").contains(json[j]);
            }
            // Later duplicates win, as they do for the parser.
            i = j - 1;
        }
    }
    return written;
}

} // namespace

VersionDocument readVersionDocument(const QByteArray& body)
{
    VersionDocument read;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        return read;
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    // Only a number with a fractional part counts as a version: 0.38 or 1.0, not 1 nor "0.38".
    if (!version.isDouble()
        || (version.toVariant().typeId() != QMetaType::Double && !versionWrittenAsFraction(body))) {
        return read;
    }
    read.version = version.toDouble();
    const QJsonValue contexts = root.value(QStringLiteral("contexts"));
    if (!contexts.isObject()) {
        return read;
    }
    const QJsonObject details = contexts.toObject();
    read.description = text(details, "description");
    if (!read.description) {
        return read;
    }
    read.upgradeUrl1 = text(details, "upgradeurl1");
    if (!read.upgradeUrl1) {
        return read;
    }
    read.upgradeUrl2 = text(details, "upgradeurl2");
    return read;
}
