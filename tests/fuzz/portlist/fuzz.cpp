// The scanner's typed port list: whatever is typed, every port given is a number from 0 to 65535 as
// typed, none twice, and every item either gives ports or a message naming it.

#include "common/fuzzsupport.h"
#include "tools/scanlists.h"

#include <QSet>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const PortList list = parsePortList(text);

    FUZZ_ASSERT(list.ports.size() <= 65536 + list.refusals.size() + text.count(u','));
    QSet<QString> seen;
    for (const QString& port : list.ports) {
        bool ok = false;
        const int number = port.toInt(&ok);
        FUZZ_ASSERT(ok && number >= 0 && number <= 65535 && !port.isEmpty() && port.size() <= 5);
        FUZZ_ASSERT(!port.startsWith(u'+') && !port.startsWith(u'-'));
        FUZZ_ASSERT(!seen.contains(port));
        seen.insert(port);
    }
    for (const QString& refusal : list.refusals) {
        FUZZ_ASSERT(refusal.startsWith(QStringLiteral("端口填写错误,请检查: "))
            || refusal.startsWith(QStringLiteral("端口范围填写错误,请检查: ")));
    }
    // Nothing is lost: an input with no refusal and no range gives back its items, repeats aside.
    if (list.refusals.isEmpty() && !text.contains(u'-')) {
        QStringList items;
        for (const QString& item : text.split(u',')) {
            if (!items.contains(item)) {
                items << item;
            }
        }
        FUZZ_ASSERT(items == list.ports);
    }
    return 0;
}
