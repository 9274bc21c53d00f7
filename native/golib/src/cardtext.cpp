#include "cardtext.h"

#include "utf8.h"

std::string sanitizeValue(std::string_view value)
{
    // The reader splits at "[", "]", ":", ", " and " map"; a description or a connection name may hold any
    // of them, so they are replaced by look-alikes rather than lost.
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        const std::size_t n = utf8SequenceLength(value, i);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        const char c = value[i];
        if (n > 1) {
            out.append(value.substr(i, n));
        } else if (c == ':') {
            out += '-';
        } else if (c == '[') {
            out += '(';
        } else if (c == ']') {
            out += ')';
        } else if (c == ',') {
            out += ';';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            out += ' ';
        } else {
            out += c;
        }
        i += n;
    }
    for (std::size_t pos = out.find(" map"); pos != std::string::npos; pos = out.find(" map", pos + 1))
        out[pos] = '_';
    return out;
}

static void appendField(std::string& out, std::string_view key, std::string_view value, bool first)
{
    if (!first)
        out += ' ';
    out.append(key);
    out += ':';
    out += sanitizeValue(value);
    out += ',';
}

static void appendRecord(std::string& out, const CardInfo& card)
{
    out += "map[";
    appendField(out, "idx", card.idx, true);
    appendField(out, "cardname", card.cardname, false);
    appendField(out, "description", card.description, false);
    appendField(out, "status", card.status, false);
    appendField(out, "ipaddress", card.ipaddress, false);
    appendField(out, "mask", card.mask, false);
    appendField(out, "gateway", card.gateway, false);
    appendField(out, "dns1", card.dns1, false);
    appendField(out, "dns2", card.dns2, false);
    appendField(out, "dncpEable", card.dncpEable, false);
    if (!card.errstr.empty())
        appendField(out, "errstr", card.errstr, false);
    out += ']';
}

std::string formatCardList(const std::vector<CardInfo>& cards, std::string_view emptyReason)
{
    std::string out = "[";
    if (cards.empty()) {
        CardInfo placeholder;
        placeholder.errstr = emptyReason.empty() ? "no network card found" : std::string(emptyReason);
        appendRecord(out, placeholder);
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i > 0)
            out += ' ';
        appendRecord(out, cards[i]);
    }
    out += ']';
    return out;
}
