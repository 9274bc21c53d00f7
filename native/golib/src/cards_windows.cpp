#include "cardtext.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* text)
{
    if (text == nullptr || *text == L'\0')
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(std::size_t(n - 1));
    return out;
}

std::string addressText(std::uint32_t networkOrder)
{
    const auto* b = reinterpret_cast<const unsigned char*>(&networkOrder);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "."
        + std::to_string(b[3]);
}

std::string addressText(const SOCKET_ADDRESS& address)
{
    if (address.lpSockaddr == nullptr || address.lpSockaddr->sa_family != AF_INET)
        return {};
    return addressText(reinterpret_cast<const sockaddr_in*>(address.lpSockaddr)->sin_addr.s_addr);
}

std::string maskText(unsigned prefixLength)
{
    const std::uint32_t mask = prefixLength == 0 ? 0
        : prefixLength >= 32                     ? 0xFFFFFFFFu
                                                 : ~((1u << (32 - prefixLength)) - 1);
    return addressText(htonl(mask));
}

} // namespace

std::vector<CardInfo> readCards(std::string& error)
{
    const ULONG flags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST;
    std::vector<unsigned char> buffer(16 * 1024);
    ULONG size = ULONG(buffer.size());
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list can grow between the size query and the read; a few rounds settle it.
    for (int round = 0; round < 4 && result == ERROR_BUFFER_OVERFLOW; ++round) {
        buffer.resize(size);
        result = GetAdaptersAddresses(
            AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result == ERROR_NO_DATA) {
        error = "no network card with IPv4 found";
        return {};
    }
    if (result != NO_ERROR) {
        error = "GetAdaptersAddresses failed with error " + std::to_string(result);
        return {};
    }

    std::vector<CardInfo> cards;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        CardInfo card;
        card.idx = std::to_string(adapter->IfIndex);
        card.cardname = utf8(adapter->FriendlyName);
        card.description = utf8(adapter->Description);
        card.status = adapter->OperStatus == IfOperStatusUp ? statusConnected : statusDisconnected;
        for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
            if (std::string address = addressText(unicast->Address); !address.empty()) {
                card.ipaddress = address;
                card.mask = maskText(unicast->OnLinkPrefixLength);
                break;
            }
        }
        for (auto* gateway = adapter->FirstGatewayAddress; gateway != nullptr; gateway = gateway->Next) {
            if (std::string address = addressText(gateway->Address); !address.empty()) {
                card.gateway = address;
                break;
            }
        }
        std::vector<std::string> dns;
        for (auto* server = adapter->FirstDnsServerAddress; server != nullptr && dns.size() < 2;
             server = server->Next) {
            if (std::string address = addressText(server->Address); !address.empty())
                dns.push_back(address);
        }
        card.dns1 = dns.size() > 0 ? dns[0] : "";
        card.dns2 = dns.size() > 1 ? dns[1] : "";
        card.dncpEable = adapter->Dhcpv4Enabled ? configDhcp : configStatic;
        cards.push_back(std::move(card));
    }
    if (cards.empty())
        error = "no network card with IPv4 found";
    return cards;
}
