#include "tools/scanlists.h"

#include <QSet>

#include <algorithm>

#include <bitset>
#include <optional>

namespace {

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
    // One pass, without copies of the whole text: a range of 65,536 addresses is cleaned on the UI
    // thread while a scan starts.
    const auto dropped = [](QChar c) { return c == u'[' || c == u']' || c == u' '; };
    QStringList items;
    // The texts kept so far, as views of the items (their characters stay where they are).
    QSet<QStringView> seen;
    const QStringView text(table);
    const qsizetype count = text.count(u',') + 1;
    items.reserve(count);
    seen.reserve(count);
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype to = text.indexOf(u',', from);
        if (to < 0) {
            to = text.size();
        }
        const QStringView part = text.sliced(from, to - from);
        from = to + 1;
        QString item;
        if (std::any_of(part.begin(), part.end(), dropped)) {
            for (QChar c : part) {
                if (!dropped(c)) {
                    item.append(c);
                }
            }
        } else {
            item = part.toString();
        }
        if (item.isEmpty() || seen.contains(QStringView(item))) {
            continue;
        }
        items.append(std::move(item));
        seen.insert(QStringView(items.last()));
    }
    return items;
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

QString portListMessage(const PortList& list)
{
    QStringList lines;
    for (const QString& kind : { portRefusal, rangeRefusal }) {
        QStringList items;
        for (const QString& refusal : list.refusals) {
            if (refusal.startsWith(kind)) {
                const QString item = refusal.mid(kind.size());
                items << (item.isEmpty() ? QStringLiteral("(空)") : item);
            }
        }
        if (!items.isEmpty()) {
            lines << kind + items.join(QStringLiteral(", "));
        }
    }
    return lines.join(u'\n');
}
