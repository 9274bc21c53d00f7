#pragma once

// Vendors of network cards by the first three bytes of their MAC address, after IEEE's list (the
// table is made at build time from Debian's ieee-data and shipped as a resource on every system).

#include <QByteArray>
#include <QString>

#include <vector>

class OuiTable {
public:
    // The build's table: "XXXXXX<tab>vendor" lines in any order.
    static OuiTable fromText(const QByteArray& text);
    // The table shipped with the program, read once on first use (safe from any thread).
    static const OuiTable& shipped();

    // The vendor of a MAC address given as text ("00-1A-2B-...", "00:1a:2b:..."), "" when unknown.
    QString vendor(const QString& mac) const;
    qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    struct Entry {
        quint32 prefix;
        QString vendor;
    };
    std::vector<Entry> m_entries; // sorted by prefix
};
