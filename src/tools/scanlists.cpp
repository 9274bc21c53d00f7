#include "tools/scanlists.h"

#include <QSet>

#include <algorithm>

#include <bitset>
#include <optional>

namespace {

QStringList withoutRepeats(const QStringList& items)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& item : items) {
        if (!seen.contains(item)) {
            seen.insert(item);
            kept.append(item);
        }
    }
    return kept;
}

// A port as typed: digits only, 0 to 65535.
std::optional<int> portNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 5
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    const int number = text.toInt();
    if (number > 65535) {
        return std::nullopt;
    }
    return number;
}

const QString portRefusal = QStringLiteral("端口填写错误,请检查: ");
const QString rangeRefusal = QStringLiteral("端口范围填写错误,请检查: ");

} // namespace

QStringList cleanIpTable(const QString& table)
{
    QString text = table;
    text.remove(u'[').remove(u']').remove(u' ');
    return withoutRepeats(text.split(u',', Qt::SkipEmptyParts));
}

// The ports kept so far. Repeats are dropped as they come rather than at the end, so that a list of
// many wide ranges never holds more than one text per port.
class PortSet {
public:
    void add(const QString& text, int number)
    {
        // A number written as QString::number writes it is the text a range gives for it.
        if (text.size() == QString::number(number).size()) {
            if (!m_numbers.test(size_t(number))) {
                m_numbers.set(size_t(number));
                m_ports.append(text);
            }
        } else if (!m_texts.contains(text)) {
            m_texts.insert(text);
            m_ports.append(text);
        }
    }
    bool hasNumber(int number) const { return m_numbers.test(size_t(number)); }
    QStringList take() { return std::move(m_ports); }

private:
    std::bitset<65536> m_numbers;
    QSet<QString> m_texts;
    QStringList m_ports;
};

PortList parsePortList(const QString& text)
{
    PortList list;
    PortSet ports;
    for (const QString& item : text.split(u',')) {
        if (!item.contains(u'-')) {
            // The port is later read as a number: an item that is none would probe port 0 instead.
            if (const std::optional<int> number = portNumber(item)) {
                ports.add(item, *number);
            } else {
                list.refusals.append(portRefusal + item);
            }
            continue;
        }
        const QStringList ends = item.split(u'-');
        const std::optional<int> first = portNumber(ends.value(0));
        const std::optional<int> last = portNumber(ends.value(1));
        if (ends.size() != 2 || !first || !last) {
            list.refusals.append(portRefusal + item);
            continue;
        }
        if (*last < *first) {
            list.refusals.append(rangeRefusal + item);
            continue;
        }
        for (int port = *first; port <= *last; ++port) {
            if (!ports.hasNumber(port)) {
                ports.add(QString::number(port), port);
            }
        }
    }
    list.ports = ports.take();
    return list;
}
