/*
 * Tells whether a Wi-Fi interface is connected by asking the kernel over routing netlink. One
 * long-lived socket receives change events and wakes changed() through the main queue; the events
 * are thrown away, and readConnected() asks for the full state on a second, short-lived socket. It
 * lists the links first, then the addresses of the Wi-Fi links that are up. A result reaches the
 * callback only when it differs from the last one reported, and a failed read reports nothing.
 */
#include "platform/linux/network/NetlinkNetworkPath.h"

#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

namespace bellwick {
namespace {

// Sends one dump request and hands every answer message to the visitor.
bool dump(int fd, std::uint16_t type, std::uint32_t sequence,
          const std::function<void(const nlmsghdr*)>& visit) {
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.body.rtgen_family = AF_UNSPEC;
    if (::send(fd, &request, sizeof request, 0) < 0) return false;

    // One buffer per thread keeps 32 KB off the stack. The next recv() overwrites it, so a visitor
    // must copy what it needs and must not start another dump itself.
    alignas(nlmsghdr) static thread_local char buffer[32768];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // A receive timeout set on the socket ends up here too, so a kernel that stays silent
        // makes the dump fail instead of hanging.
        if (n <= 0) return false;
        auto length = static_cast<unsigned>(n);
        for (auto* h = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(h, length);
             h = NLMSG_NEXT(h, length)) {
            // Messages with another number do not belong to this request and are skipped.
            if (h->nlmsg_seq != sequence) continue;
            // A dump may span several datagrams; only this message ends it with success.
            if (h->nlmsg_type == NLMSG_DONE) return true;
            if (h->nlmsg_type == NLMSG_ERROR) return false;
            visit(h);
        }
    }
}

struct Link {
    std::string name;
    bool up = false;
};

Link parseLink(const nlmsghdr* h) {
    Link link;
    auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(h));
    int length = static_cast<int>(IFLA_PAYLOAD(h));
    int operstate = -1;
    for (auto* a = IFLA_RTA(info); RTA_OK(a, length); a = RTA_NEXT(a, length)) {
        if (a->rta_type == IFLA_IFNAME)
            link.name.assign(static_cast<const char*>(RTA_DATA(a)),
                             strnlen(static_cast<const char*>(RTA_DATA(a)), RTA_PAYLOAD(a)));
        else if (a->rta_type == IFLA_OPERSTATE && RTA_PAYLOAD(a) >= 1)
            operstate = *static_cast<const unsigned char*>(RTA_DATA(a));
    }
    bool adminUp = info->ifi_flags & IFF_UP;
    bool carrier = info->ifi_flags & IFF_LOWER_UP;
    // Drivers that do not track the operational state leave it unknown; carrier tells then.
    link.up = adminUp && (operstate == IF_OPER_UP || (operstate == IF_OPER_UNKNOWN && carrier));
    return link;
}

bool usableGlobalAddress(const nlmsghdr* h) {
    auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(h));
    if (address->ifa_scope != RT_SCOPE_UNIVERSE) return false;
    // The header has room for only eight flag bits; the IFA_FLAGS attribute carries all 32 and
    // replaces them when present.
    std::uint32_t flags = address->ifa_flags;
    int length = static_cast<int>(IFA_PAYLOAD(h));
    for (auto* a = IFA_RTA(address); RTA_OK(a, length); a = RTA_NEXT(a, length))
        if (a->rta_type == IFA_FLAGS && RTA_PAYLOAD(a) >= sizeof(std::uint32_t))
            std::memcpy(&flags, RTA_DATA(a), sizeof flags);
    // An IPv6 address still in (or failed) duplicate detection carries no traffic.
    return !(flags & (IFA_F_TENTATIVE | IFA_F_DADFAILED));
}

}  // namespace

NetlinkNetworkPath::WifiPredicate NetlinkNetworkPath::sysfsWifi(std::filesystem::path root) {
    return [root = std::move(root)](const std::string& name) {
        std::error_code error;
        auto dir = root / name;
        if (std::filesystem::exists(dir / "wireless", error) ||
            std::filesystem::exists(dir / "phy80211", error))
            return true;
        std::ifstream uevent(dir / "uevent");
        std::string line;
        // If the uevent file cannot be opened, the loop does not run and the interface counts as
        // not Wi-Fi.
        while (std::getline(uevent, line))
            if (line == "DEVTYPE=wlan") return true;
        return false;
    };
}

NetlinkNetworkPath::NetlinkNetworkPath(MainQueue& queue, Log& log, WifiPredicate isWifi)
    : queue_(queue), log_(log), isWifi_(std::move(isWifi)) {}

NetlinkNetworkPath::~NetlinkNetworkPath() { cancel(); }

void NetlinkNetworkPath::start(std::function<void(PathUpdate)> onUpdate) {
    if (events_ >= 0) return;
    events_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Joining these groups at bind() makes the kernel send link and address changes. This comes
    // before the first read, so a change during that read still wakes the watch.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (events_ < 0 || ::bind(events_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        log_.write("Bellwick: Wi-Fi state unavailable (no routing netlink)");
        // Closes the socket if there is one and sets events_ back to -1, so a later start() can
        // try again.
        cancel();
        return;
    }
    onUpdate_ = std::move(onUpdate);
    watch_ = queue_.watchReadable(events_, [this] { changed(); });
    // Gives the first report without waiting for an event.
    changed();
}

void NetlinkNetworkPath::cancel() {
    // The watch goes before the descriptor is closed, as the number could soon belong to another
    // file.
    watch_.reset();
    if (events_ >= 0) ::close(events_);
    events_ = -1;
    onUpdate_ = nullptr;
    // Forgetting the last result makes the first read after a restart count as new and as the
    // first.
    reported_.reset();
}

void NetlinkNetworkPath::changed() {
    // The events themselves are not needed (and an overrun only means "read again").
    char sink[8192];
    // Emptying the socket before reading the state matters: a change that arrives after this makes
    // it readable again and leads to another read. The socket being empty sets EAGAIN, which ends
    // the loop.
    while (::recv(events_, sink, sizeof sink, MSG_DONTWAIT) > 0 || errno == ENOBUFS ||
           errno == EINTR) {
    }
    auto connected = readConnected();
    // A failed read keeps the last reported value; the next event tries again.
    if (!connected || reported_ == connected) return;
    const bool first = !reported_;
    reported_ = connected;
    // The callback may call cancel(), which clears onUpdate_; the copy stays alive until the call
    // returns.
    auto callback = onUpdate_;
    if (callback) callback({*connected, first});
}

std::optional<bool> NetlinkNetworkPath::readConnected() {
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return std::nullopt;
    // One second for each recv(), since this runs on the queue that serves the watch.
    timeval limit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    std::set<int> wifiUp;
    bool ok = dump(fd, RTM_GETLINK, 1, [&](const nlmsghdr* h) {
        if (h->nlmsg_type != RTM_NEWLINK) return;
        auto link = parseLink(h);
        if (link.up && isWifi_(link.name))
            wifiUp.insert(static_cast<const ifinfomsg*>(NLMSG_DATA(h))->ifi_index);
    });
    bool connected = false;
    // With no Wi-Fi link up the answer is already false, and the address dump is spared.
    if (ok && !wifiUp.empty()) {
        ok = dump(fd, RTM_GETADDR, 2, [&](const nlmsghdr* h) {
            if (h->nlmsg_type != RTM_NEWADDR) return;
            auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(h));
            // For example, if a Wi-Fi link with index 3 is up, a usable global address with index
            // 3 gives true; one with index 2 on a wired link does not count.
            if (wifiUp.count(static_cast<int>(address->ifa_index)) && usableGlobalAddress(h))
                connected = true;
        });
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return connected;
}

}  // namespace bellwick
