#include "tools/ouitable.h"

#include <QFile>

#include <algorithm>

OuiTable OuiTable::fromText(const QByteArray& text)
{
    OuiTable table;
    table.m_entries.reserve(size_t(text.count('\n')) + 1);
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0) {
            end = text.size();
        }
        const QByteArrayView line = QByteArrayView(text).sliced(from, end - from);
        from = end + 1;
        bool ok = false;
        const quint32 prefix = line.size() > 7 && line.at(6) == '\t' ? line.first(6).toUInt(&ok, 16) : 0;
        if (ok) {
            table.m_entries.push_back({ prefix, QString::fromUtf8(line.sliced(7)).trimmed() });
        }
    }
    // IEEE lists a few blocks twice; the first one stays.
    std::stable_sort(table.m_entries.begin(), table.m_entries.end(),
        [](const Entry& a, const Entry& b) { return a.prefix < b.prefix; });
    table.m_entries.erase(std::unique(table.m_entries.begin(), table.m_entries.end(),
                              [](const Entry& a, const Entry& b) { return a.prefix == b.prefix; }),
        table.m_entries.end());
    return table;
}

const OuiTable& OuiTable::shipped()
{
    static const OuiTable table = [] {
        QFile file(QStringLiteral(":/tools/ouitable.txt"));
        return file.open(QIODevice::ReadOnly) ? fromText(file.readAll()) : OuiTable();
    }();
    return table;
}

QString OuiTable::vendor(const QString& mac) const
{
    QString hex;
    for (QChar c : mac) {
        if (c.isLetterOrNumber()) {
            hex += c;
        }
        if (hex.size() == 6) {
            break;
        }
    }
    bool ok = false;
    const quint32 prefix = hex.size() == 6 ? hex.toUInt(&ok, 16) : 0;
    if (!ok) {
        return QString();
    }
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), prefix,
        [](const Entry& entry, quint32 value) { return entry.prefix < value; });
    return found != m_entries.end() && found->prefix == prefix ? found->vendor : QString();
}
