#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Four decimal numbers 0-255 of one to three digits, separated by dots; nothing else.
std::optional<std::uint32_t> parseIpv4(std::string_view text);

std::string formatIpv4(std::uint32_t address);

// "[a,b,...]" for start..end inclusive; "[]" when either end is malformed, start > end or the range holds
// more than maxCount addresses.
std::string makeIpTable(std::string_view start, std::string_view end, std::uint32_t maxCount);

// True when a is numerically greater than b; false when either is malformed.
bool ipGreater(std::string_view a, std::string_view b);
