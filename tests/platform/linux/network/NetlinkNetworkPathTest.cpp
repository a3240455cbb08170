/*
 * Checks how Wi-Fi interfaces are told from others and how link and address changes turn into
 * connected or disconnected updates. The first test works on a made-up sysfs tree. The second
 * starts itself again inside a new network namespace, changes a virtual link with the ip tool and
 * pumps the queue until the matching update arrives. Its steps build on each other, because each
 * expected count includes the updates before it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/ChildProcess.h"
#include "platform/PumpedQueue.h"
#include "platform/linux/network/NetlinkNetworkPath.h"
#include "support/CapturingLog.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;

TEST(NetlinkNetworkPath, RecognisesWifiInterfacesBySysfs) {
    // Each subfolder plays one interface. A wireless folder, a phy80211 folder or a DEVTYPE=wlan
    // line is enough on its own; eth0 has no DEVTYPE and wwan0 has another one.
    test::TempDir root;
    root.write("wlan0/wireless/.keep", "");
    root.write("wlp2s0/phy80211/name", "phy0\n");
    root.write("wlx0/uevent", "DEVTYPE=wlan\nINTERFACE=wlx0\n");
    root.write("eth0/uevent", "INTERFACE=eth0\nIFINDEX=2\n");
    root.write("wwan0/uevent", "DEVTYPE=wwan\n");
    auto isWifi = NetlinkNetworkPath::sysfsWifi(root.path());
    struct Case {
        const char* name;
        bool wifi;
    };
    for (auto c : {Case{"wlan0", true}, Case{"wlp2s0", true}, Case{"wlx0", true},
                   Case{"eth0", false}, Case{"wwan0", false}, Case{"missing", false}}) {
        EXPECT_EQ(isWifi(c.name), c.wifi) << c.name;
    }
}

// Splits at single spaces with no shell or quoting, so "link set wl0 up" runs as ip, link, set,
// wl0, up. It returns void because ASSERT_EQ needs that, and a failed command leaves only this
// helper, not the calling test.
void ip(const std::string& arguments) {
    std::vector<std::string> argv = {"ip"};
    std::size_t start = 0;
    while (start < arguments.size()) {
        auto end = arguments.find(' ', start);
        if (end == std::string::npos) end = arguments.size();
        argv.push_back(arguments.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(test::runProgram(argv), 0) << "ip " << arguments;
}

// In a network namespace of its own: one end of a veth pair plays the Wi-Fi interface.
TEST(NetlinkNetworkPath, FollowsTheWifiLinkAndItsAddressesInANamespace) {
    // The first run only launches the second and checks its exit code; everything below the return
    // happens in the child, inside the namespace.
    if (!test::isRerunChild()) {
        if (test::findProgram("unshare").empty() || test::findProgram("ip").empty()) {
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << "unshare or ip is missing";
            GTEST_SKIP() << "unshare or ip is not installed";
        }
        // Without root a user namespace provides the privilege inside the new one.
        std::vector<std::string> launcher = {"unshare", ::geteuid() == 0 ? "-n" : "-rn"};
        EXPECT_EQ(test::rerunThisTest(launcher), 0);
        return;
    }
    ip("link add wl0 type veth peer name wl0peer");
    ip("link set wl0peer up");
    ip("addr add 10.201.0.1/24 dev wl0peer");  // up with an address, but not Wi-Fi

    test::PumpedQueue queue;
    test::CapturingLog log;
    // A veth end has no Wi-Fi marks in sysfs, so a name check takes the place of sysfsWifi.
    NetlinkNetworkPath path(queue, log, [](const std::string& name) { return name == "wl0"; });
    std::vector<bool> updates;
    path.start([&](PathUpdate update) { updates.push_back(update.connected); });
    // The first update must arrive during start, before any pump. It is false although wl0peer is
    // already up with an address.
    ASSERT_EQ(updates, std::vector<bool>{false});
    // Waits at most 50 rounds of 100 ms, about five seconds. The count must match exactly, so a
    // surplus update fails as well.
    auto waitForUpdate = [&](std::size_t count) {
        for (int i = 0; i < 50 && updates.size() < count; ++i) queue.pump(100ms);
        return updates.size() == count;
    };

    ip("link set wl0 up");  // up, but no address yet
    ip("addr add 10.200.0.1/24 dev wl0");
    ASSERT_TRUE(waitForUpdate(2));
    EXPECT_TRUE(updates.back());

    ip("link set wl0 down");
    ASSERT_TRUE(waitForUpdate(3));
    EXPECT_FALSE(updates.back());

    ip("link set wl0 up");  // the IPv4 address stayed with the link
    ASSERT_TRUE(waitForUpdate(4));
    EXPECT_TRUE(updates.back());

    ip("addr del 10.200.0.1/24 dev wl0");
    ASSERT_TRUE(waitForUpdate(5));
    EXPECT_FALSE(updates.back());

    ip("-6 addr add fe80::1234/64 dev wl0 nodad");  // link-local: not a path anywhere
    // No update is expected, so there is nothing to wait for and a fixed time has to pass.
    queue.pump(300ms);
    EXPECT_EQ(updates.size(), 5u);
    ip("-6 addr add 2001:db8::1/64 dev wl0 nodad");
    ASSERT_TRUE(waitForUpdate(6));
    EXPECT_TRUE(updates.back());

    path.cancel();
    // Before cancel this would have been a seventh update, as the link still had a usable address.
    ip("link set wl0 down");
    queue.pump(300ms);
    EXPECT_EQ(updates.size(), 6u);
    EXPECT_TRUE(log.snapshot().empty());
}

}  // namespace
}  // namespace bellwick
