// The program's reader of the native library's card list: any text is read or refused with
// CardListFormatError, and every list the library writes reads back as the cards it was made from.

#include "cardtext.h"
#include "common/fuzzsupport.h"
#include "tools/netcard.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

namespace {

const char* const keys[] = { "idx", "cardname", "description", "status", "ipaddress", "mask", "gateway",
    "dns1", "dns2", "dncpEable", "errstr" };

std::string* field(CardInfo& card, int index)
{
    std::string* fields[] = { &card.idx, &card.cardname, &card.description, &card.status, &card.ipaddress,
        &card.mask, &card.gateway, &card.dns1, &card.dns2, &card.dncpEable, &card.errstr };
    return fields[index];
}

void readAnyText(const std::string& text)
{
    try {
        parseNetCardInfo(QString::fromStdString(text));
    } catch (const CardListFormatError&) {
        // A text without the library's form is refused; that is all it may do.
    }
}

void readWrittenList(FuzzedDataProvider& input)
{
    std::vector<CardInfo> cards(input.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (CardInfo& card : cards) {
        for (int k = 0; k < 11; ++k) {
            *field(card, k) = sanitizeValue(input.ConsumeRandomLengthString(64));
        }
    }
    const std::string reason = sanitizeValue(input.ConsumeRandomLengthString(64));
    const QList<CardRecord> records = parseNetCardInfo(QString::fromStdString(formatCardList(cards, reason)));
    if (cards.empty()) {
        FUZZ_ASSERT(records.size() == 1);
        FUZZ_ASSERT(records[0].value(QStringLiteral("errstr"))
            == QString::fromStdString(reason.empty() ? "no network card found" : reason));
        return;
    }
    FUZZ_ASSERT(records.size() == qsizetype(cards.size()));
    for (std::size_t i = 0; i < cards.size(); ++i) {
        for (int k = 0; k < 11; ++k) {
            const std::string& value = *field(cards[i], k);
            if (k == 10 && value.empty()) {
                continue; // errstr is written only when there is one
            }
            FUZZ_ASSERT(
                records[qsizetype(i)].value(QString::fromLatin1(keys[k])) == QString::fromStdString(value));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        readAnyText(input.ConsumeRemainingBytesAsString());
    } else {
        readWrittenList(input);
    }
    return 0;
}
