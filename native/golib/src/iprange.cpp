#include "iprange.h"

std::optional<std::uint32_t> parseIpv4(std::string_view text)
{
    std::uint32_t address = 0;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return std::nullopt;
            ++pos;
        }
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return std::nullopt;
        address = (address << 8) | value;
    }
    if (pos != text.size())
        return std::nullopt;
    return address;
}

std::string formatIpv4(std::uint32_t address)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift != 24)
            out += '.';
        out += std::to_string((address >> shift) & 0xFF);
    }
    return out;
}

std::string makeIpTable(std::string_view start, std::string_view end, std::uint32_t maxCount)
{
    const auto first = parseIpv4(start);
    const auto last = parseIpv4(end);
    if (!first || !last || *first > *last || std::uint64_t(*last) - *first + 1 > maxCount)
        return "[]";
    std::string out = "[";
    out.reserve(std::size_t(*last - *first + 1) * 16 + 2);
    for (std::uint64_t a = *first; a <= *last; ++a) {
        if (a != *first)
            out += ',';
        out += formatIpv4(static_cast<std::uint32_t>(a));
    }
    out += ']';
    return out;
}

bool ipGreater(std::string_view a, std::string_view b)
{
    const auto x = parseIpv4(a);
    const auto y = parseIpv4(b);
    return x && y && *x > *y;
}
