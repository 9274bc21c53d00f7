#include "tools/netcard.h"

#include "tools/golib/golibloader.h"

#include <map>

namespace {

// Keys the library always writes, shared by every record instead of allocated for each one.
const QString& internedKey(QStringView key)
{
    static const QString keys[] = { QStringLiteral("idx"), QStringLiteral("cardname"),
        QStringLiteral("description"), QStringLiteral("status"), QStringLiteral("ipaddress"),
        QStringLiteral("mask"), QStringLiteral("gateway"), QStringLiteral("dns1"), QStringLiteral("dns2"),
        QStringLiteral("dncpEable"), QStringLiteral("errstr") };
    static const QString none;
    for (const QString& known : keys) {
        if (known == key) {
            return known;
        }
    }
    return none;
}

// The text without "[map" and without brackets: "[map[...] map[...]]" becomes
// "key:value, ..., key:value, mapkey:value, ...,", in which " map" alone separates the cards. This is
// the one pass equal to removing every "[map", replacing "]]" by "]", then removing every "[" and
// every "]" (the "]]" step changes nothing that the last step would keep).
QString flatten(const QString& text)
{
    QString flat(text.size(), Qt::Uninitialized);
    QChar* out = flat.data();
    const QChar* in = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar ch = in[i];
        if (ch == u'[') {
            i += (i + 3 < size && in[i + 1] == u'm' && in[i + 2] == u'a' && in[i + 3] == u'p') ? 4 : 1;
        } else if (ch == u']') {
            ++i;
        } else {
            *out++ = ch;
            ++i;
        }
    }
    flat.truncate(out - flat.constData());
    return flat;
}

// Where the next card starts (" map"), or -1. Plain character searches: the generic substring search
// costs more than the whole parse for texts this short.
qsizetype findRecordBreak(QStringView text, qsizetype from)
{
    for (qsizetype i = text.indexOf(u' ', from); i >= 0; i = text.indexOf(u' ', i + 1)) {
        if (i + 3 < text.size() && text[i + 1] == u'm' && text[i + 2] == u'a' && text[i + 3] == u'p') {
            return i;
        }
    }
    return -1;
}

// Where the next field separator (", ") is, or -1.
qsizetype findFieldBreak(QStringView text, qsizetype from)
{
    for (qsizetype i = text.indexOf(u',', from); i >= 0; i = text.indexOf(u',', i + 1)) {
        if (i + 1 < text.size() && text[i + 1] == u' ') {
            return i;
        }
    }
    return -1;
}

} // namespace

QList<CardRecord> parseNetCardInfo(const QString& text)
{
    const QString flat = flatten(text);
    const QStringView all(flat);
    const QString listIndex = QStringLiteral("listindex");

    QList<CardRecord> cards;
    qsizetype start = 0;
    for (int i = 0;; ++i) {
        const qsizetype end = findRecordBreak(all, start);
        const QStringView piece = all.mid(start, end < 0 ? all.size() - start : end - start);
        if (piece.isEmpty()) {
            throw CardListFormatError("card list: empty record " + std::to_string(i));
        }
        std::map<QString, QString> card;
        card.emplace(listIndex, QString::number(i));
        // Every field ends in a comma; the record's last one is dropped with the piece's last character.
        const QStringView fields = piece.chopped(1);
        qsizetype from = 0;
        while (true) {
            const qsizetype comma = findFieldBreak(fields, from);
            const QStringView field = fields.mid(from, comma < 0 ? fields.size() - from : comma - from);
            const qsizetype colon = field.indexOf(u':');
            if (colon < 0) {
                throw CardListFormatError("card list: field without a colon in record " + std::to_string(i));
            }
            // Only what stands between the first and a second colon is the value.
            const qsizetype next = field.indexOf(u':', colon + 1);
            const QStringView key = field.first(colon);
            const QStringView value
                = next < 0 ? field.sliced(colon + 1) : field.sliced(colon + 1, next - colon - 1);
            const QString& known = internedKey(key);
            card.insert_or_assign(known.isNull() ? key.toString() : known, value.toString());
            if (comma < 0) {
                break;
            }
            from = comma + 2;
        }
        cards.append(CardRecord(std::move(card)));
        if (end < 0) {
            break;
        }
        start = end + 4;
    }
    return cards;
}

QCoro::Task<QList<CardRecord>> getNetCardInfo()
{
    co_return parseNetCardInfo(GolibLoader::instance().getNetCardInfo());
}
