#include "cardtext.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <linux/ethtool.h>
#include <linux/if_packet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <map>
#include <net/if.h>
#include <net/route.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

struct Link {
    std::string name;
    unsigned index = 0;
    unsigned flags = 0;
    bool hasIpv4 = false;
    bool ipv4FromAlias = false;
    in_addr address {};
    in_addr mask {};
};

struct Fd {
    int fd;
    explicit Fd(int f)
        : fd(f)
    {
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::string addressText(in_addr address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

bool pathExists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

std::string firstLine(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr)
        return {};
    char line[256] = {};
    if (std::fgets(line, sizeof line, file) == nullptr)
        line[0] = '\0';
    std::fclose(file);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Default routes of the main table, per interface the one with the lowest metric.
std::map<std::string, std::string> defaultGateways()
{
    std::map<std::string, std::pair<int, std::string>> best;
    std::FILE* file = std::fopen("/proc/net/route", "re");
    if (file == nullptr)
        return {};
    char line[512];
    bool header = true;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::exchange(header, false))
            continue;
        char name[IFNAMSIZ + 1] = {};
        unsigned destination = 0, gateway = 0, flags = 0, mask = 0;
        int metric = 0;
        if (std::sscanf(
                line, "%16s %x %x %x %*d %*d %d %x", name, &destination, &gateway, &flags, &metric, &mask)
            != 6)
            continue;
        if (destination != 0 || mask != 0 || (flags & RTF_UP) == 0 || (flags & RTF_GATEWAY) == 0)
            continue;
        // The file prints the address as the 32-bit value kept in network order in memory.
        in_addr address {};
        address.s_addr = gateway;
        auto found = best.find(name);
        if (found == best.end() || metric < found->second.first)
            best[name] = { metric, addressText(address) };
    }
    std::fclose(file);
    std::map<std::string, std::string> gateways;
    for (auto& [name, entry] : best)
        gateways[name] = entry.second;
    return gateways;
}

// The resolver's IPv4 name servers, in their order.
std::vector<std::string> nameServers()
{
    std::vector<std::string> servers;
    std::FILE* file = std::fopen("/etc/resolv.conf", "re");
    if (file == nullptr)
        return servers;
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char keyword[16] = {}, value[64] = {};
        in_addr address {};
        if (std::sscanf(line, " %15s %63s", keyword, value) == 2 && std::strcmp(keyword, "nameserver") == 0
            && inet_pton(AF_INET, value, &address) == 1)
            servers.push_back(addressText(address));
    }
    std::fclose(file);
    return servers;
}

// Interface index and address of every IPv4 address a DHCP client gave: NetworkManager, systemd-networkd
// and dhclient hand the lease time to the kernel, so such an address has a finite lifetime, while a
// static one is permanent.
std::map<std::pair<unsigned, std::uint32_t>, bool> dynamicAddresses()
{
    std::map<std::pair<unsigned, std::uint32_t>, bool> dynamic;
    Fd sock(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (sock.fd < 0)
        return dynamic;
    struct {
        nlmsghdr header;
        ifaddrmsg message;
    } request {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = RTM_GETADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.ifa_family = AF_INET;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(sock.fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
            sizeof kernel)
        < 0)
        return dynamic;

    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        const ssize_t received = ::recv(sock.fd, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return dynamic;
        auto length = static_cast<unsigned>(received);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR)
                return dynamic;
            if (header->nlmsg_type != RTM_NEWADDR || header->nlmsg_seq != 1)
                continue;
            const auto* message = static_cast<const ifaddrmsg*>(NLMSG_DATA(header));
            std::uint32_t flags = message->ifa_flags;
            std::uint32_t local = 0, address = 0;
            bool haveLocal = false, haveAddress = false, finite = false;
            int attributesLength = int(IFA_PAYLOAD(header));
            for (auto* attribute = IFA_RTA(message); RTA_OK(attribute, attributesLength);
                 attribute = RTA_NEXT(attribute, attributesLength)) {
                const void* data = RTA_DATA(attribute);
                const auto size = RTA_PAYLOAD(attribute);
                if (attribute->rta_type == IFA_LOCAL && size >= 4) {
                    std::memcpy(&local, data, 4);
                    haveLocal = true;
                } else if (attribute->rta_type == IFA_ADDRESS && size >= 4) {
                    std::memcpy(&address, data, 4);
                    haveAddress = true;
                } else if (attribute->rta_type == IFA_FLAGS && size >= 4) {
                    std::memcpy(&flags, data, 4);
                } else if (attribute->rta_type == IFA_CACHEINFO && size >= sizeof(ifa_cacheinfo)) {
                    ifa_cacheinfo info {};
                    std::memcpy(&info, data, sizeof info);
                    finite = info.ifa_valid != 0xFFFFFFFFu;
                }
            }
            // Same choice of address as getifaddrs: the local one on point-to-point links.
            if (haveLocal || haveAddress)
                dynamic[{ message->ifa_index, haveLocal ? local : address }]
                    = finite || (flags & IFA_F_PERMANENT) == 0;
        }
    }
}

std::string driverName(int sock, const std::string& name)
{
    if (sock < 0 || name.size() >= IFNAMSIZ)
        return {};
    ethtool_drvinfo info {};
    info.cmd = ETHTOOL_GDRVINFO;
    ifreq request {};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    request.ifr_data = reinterpret_cast<char*>(&info);
    if (::ioctl(sock, SIOCETHTOOL, &request) != 0)
        return {};
    info.driver[sizeof info.driver - 1] = '\0';
    return info.driver;
}

std::string describe(const Link& link, int sock)
{
    const std::string base = "/sys/class/net/" + link.name;
    std::string kind;
    if (link.flags & IFF_LOOPBACK) {
        kind = "Loopback";
    } else if (pathExists(base + "/wireless") || pathExists(base + "/phy80211")) {
        kind = "Wireless";
    } else if (pathExists(base + "/bridge")) {
        kind = "Bridge";
    } else if (pathExists(base + "/bonding")) {
        kind = "Bond";
    } else {
        const std::string type = firstLine(base + "/type");
        if (type == "1")
            kind = pathExists(base + "/device") ? "Ethernet" : "Virtual";
        else if (type == "512")
            kind = "PPP";
        else if (type == "32")
            kind = "InfiniBand";
        else if (type == "768" || type == "769" || type == "776" || type == "778" || type == "823"
            || type == "65534")
            kind = "Tunnel";
        else
            kind = "Network interface";
    }
    std::string driver = driverName(sock, link.name);
    std::string lowerKind = kind;
    std::transform(lowerKind.begin(), lowerKind.end(), lowerKind.begin(),
        [](unsigned char c) { return std::tolower(c); });
    if (!driver.empty() && driver != lowerKind)
        kind += " (" + driver + ")";
    return kind;
}

} // namespace

std::vector<CardInfo> readCards(std::string& error)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        error = std::string("getifaddrs failed: ") + std::strerror(errno);
        return {};
    }
    std::vector<Link> links;
    std::map<std::string, std::size_t> byName;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr)
            continue;
        // Secondary addresses come as "eth0:1"; they belong to the card "eth0".
        const std::string label = entry->ifa_name;
        const bool alias = label.find(':') != std::string::npos;
        const std::string name = label.substr(0, label.find(':'));
        auto [found, added] = byName.try_emplace(name, links.size());
        if (added) {
            links.push_back({});
            links.back().name = name;
        }
        Link& link = links[found->second];
        link.flags |= entry->ifa_flags;
        if (entry->ifa_addr == nullptr)
            continue;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            link.index = unsigned(reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr)->sll_ifindex);
        } else if (entry->ifa_addr->sa_family == AF_INET
            && (!link.hasIpv4 || (link.ipv4FromAlias && !alias))) {
            link.hasIpv4 = true;
            link.ipv4FromAlias = alias;
            link.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
            link.mask = entry->ifa_netmask != nullptr && entry->ifa_netmask->sa_family == AF_INET
                ? reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr
                : in_addr {};
        }
    }
    ::freeifaddrs(list);
    for (Link& link : links) {
        if (link.index == 0)
            link.index = ::if_nametoindex(link.name.c_str());
    }
    // Cards with an address first and the loopback last: the first card is the one chosen when the list is
    // first shown.
    const auto rank = [](const Link& link) { return (link.flags & IFF_LOOPBACK) ? 2 : link.hasIpv4 ? 0 : 1; };
    std::stable_sort(links.begin(), links.end(), [&rank](const Link& a, const Link& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.index < b.index;
    });

    const auto gateways = defaultGateways();
    const auto servers = nameServers();
    const auto dynamic = dynamicAddresses();
    Fd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));

    std::vector<CardInfo> cards;
    for (const Link& link : links) {
        CardInfo card;
        card.idx = std::to_string(link.index);
        card.cardname = link.name;
        card.description = describe(link, sock.fd);
        const bool connected = (link.flags & IFF_UP) && (link.flags & IFF_RUNNING);
        card.status = connected ? statusConnected : statusDisconnected;
        if (link.hasIpv4) {
            card.ipaddress = addressText(link.address);
            card.mask = addressText(link.mask);
            if (auto gateway = gateways.find(link.name); gateway != gateways.end())
                card.gateway = gateway->second;
            // The resolver is machine-wide; its servers serve every card with an address.
            if (!(link.flags & IFF_LOOPBACK)) {
                card.dns1 = servers.size() > 0 ? servers[0] : "";
                card.dns2 = servers.size() > 1 ? servers[1] : "";
            }
            const auto found = dynamic.find({ link.index, link.address.s_addr });
            card.dncpEable = found == dynamic.end() ? configUnknown
                : found->second                     ? configDhcp
                                                    : configStatic;
        } else {
            card.dncpEable = configUnknown;
        }
        cards.push_back(std::move(card));
    }
    if (cards.empty())
        error = "no network interface found";
    return cards;
}
