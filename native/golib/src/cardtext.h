#pragma once

#include <string>
#include <string_view>
#include <vector>

// One network card as the program shows it; values are plain text, made safe by formatCardList.
struct CardInfo {
    std::string idx;
    std::string cardname;
    std::string description;
    std::string status;
    std::string ipaddress;
    std::string mask;
    std::string gateway;
    std::string dns1;
    std::string dns2;
    std::string dncpEable;
    std::string errstr; // written only when not empty
};

inline constexpr std::string_view statusConnected = "已连接";
inline constexpr std::string_view statusDisconnected = "已断开";
inline constexpr std::string_view configDhcp = "DHCP";
inline constexpr std::string_view configStatic = "静态";
inline constexpr std::string_view configUnknown = "未知";

// A value the card list can carry: valid UTF-8 without the characters its reader splits at.
std::string sanitizeValue(std::string_view value);

// The card list text; an empty list gives one empty record whose errstr is emptyReason.
std::string formatCardList(const std::vector<CardInfo>& cards, std::string_view emptyReason);

// The platform's cards, in the order they are listed. On failure returns nothing and sets error.
std::vector<CardInfo> readCards(std::string& error);
