#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the update server's version document announces, read in the order the check applies it:
// "version" (a number written with a fraction), then "description", "upgradeurl1" and "upgradeurl2" of
// "contexts". Reading stops at the first value that is missing or malformed; the values before it
// are kept, the later ones stay empty.
struct VersionDocument {
    std::optional<double> version;
    std::optional<QString> description;
    std::optional<QString> upgradeUrl1;
    std::optional<QString> upgradeUrl2;
};

// Reads a version document from the answer's body (UTF-8 JSON, whatever type the server declared).
VersionDocument readVersionDocument(const QByteArray& body);
