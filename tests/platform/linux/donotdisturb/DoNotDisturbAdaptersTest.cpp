// The Do Not Disturb sources against the real services on a private session bus: a dbusmock
// notification service with its Inhibited property, the real xfconfd, and GNOME's key through
// GSettings on the real dconf.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <filesystem>
#include <memory>

#include "platform/ChildProcess.h"
#include "platform/linux/donotdisturb/DesktopDoNotDisturb.h"
#include "platform/linux/donotdisturb/GnomeShowBanners.h"
#include "platform/linux/donotdisturb/NotificationsInhibited.h"
#include "platform/linux/donotdisturb/XfconfDoNotDisturb.h"
#include "support/CapturingLog.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using State = DoNotDisturbState;

// One string does two jobs: it is both the bus name and the interface that owns Inhibited, in the
// mock's arguments and in the property calls.
const QString notifications = "org.freedesktop.Notifications";
const QString notificationsPath = "/org/freedesktop/Notifications";

// Takes the first path that exists, the multiarch folders before the plain one. An empty result
// means no daemon was found, and the tests assert on that before they start anything.
std::string xfconfd() {
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd",
          "/usr/lib/aarch64-linux-gnu/xfce4/xfconf/xfconfd", "/usr/lib/xfce4/xfconf/xfconfd"})
        if (fs::exists(path)) return path;
    return {};
}

// A private session bus, and the environment of the programs that serve on it.
class DoNotDisturbAdaptersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureQtApplication();
        address = "unix:path=" + (dir / "bus").string();
        daemon = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--address=" + address});
        // Starting the process does not mean it listens yet. The socket file shows that the daemon
        // has bound its address; connecting before that would fail.
        ASSERT_TRUE(runQtLoopUntil([&] { return fs::exists(dir / "bus"); }, 5s));
        // Qt keeps connections by name for the whole process and hands back the existing one when
        // a name is used again. The counter gives dnd-1, dnd-2 and so on, so no test gets a
        // connection to an earlier test's bus.
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromStdString(address), QStringLiteral("dnd-%1").arg(++connections)));
        ASSERT_TRUE(bus->isConnected());
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "run");
        // The XDG rules want the runtime folder open to its owner alone.
        fs::permissions(dir / "run", fs::perms::owner_all);
    }
    // The service goes while its bus is still up. The bus pointer is null if SetUp stopped before
    // connecting, hence the check.
    void TearDown() override {
        service.reset();
        if (bus) QDBusConnection::disconnectFromBus(bus->name());
    }
    // HOME and the XDG folders lie in the temp folder, so services and command line tools started
    // with this neither read nor change the settings of whoever runs the tests. Naming the dconf
    // backend keeps GLib from choosing another.
    std::vector<std::string> environment() const {
        return {"DBUS_SESSION_BUS_ADDRESS=" + address, "HOME=" + dir.path().string(),
                "XDG_CONFIG_HOME=" + (dir / "config").string(),
                "XDG_RUNTIME_DIR=" + (dir / "run").string(), "GSETTINGS_BACKEND=dconf"};
    }
    // Returns once the name is registered on the bus, not merely once the process runs, so a
    // source or call that follows finds the service there.
    void serve(const std::vector<std::string>& argv, const QString& name) {
        service = std::make_unique<BackgroundProcess>(argv, environment());
        ASSERT_TRUE(runQtLoopUntil(
            [&] { return bus->interface()->isServiceRegistered(name).value(); }, 10s))
            << argv.front() << " did not come up (scripts/deps.sh test brings it)";
    }
    void stopService(const QString& name) {
        service.reset();
        ASSERT_TRUE(runQtLoopUntil(
            [&] { return !bus->interface()->isServiceRegistered(name).value(); }, 10s));
    }
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args) {
        auto message =
            QDBusMessage::createMethodCall(notifications, notificationsPath, interface, method);
        message.setArguments(args);
        // Errors and the 5 s timeout come back as an ErrorMessage reply, which the callers check.
        // Blocking does not run the Qt loop, so signals set off by the call reach a source only
        // when the test next runs it.
        return bus->call(message, QDBus::Block, 5000);
    }
    void mockNotifications() {
        serve({findProgram("python3"), "-m", "dbusmock", "--session", notifications.toStdString(),
               notificationsPath.toStdString(), notifications.toStdString()},
              notifications);
    }
    void addInhibited(bool on) {
        // AddProperty takes a variant. Without the QDBusVariant wrapper the bool would go out as a
        // plain boolean and the signature would not match.
        auto reply = call("org.freedesktop.DBus.Mock", "AddProperty",
                          {notifications, "Inhibited", QVariant::fromValue(QDBusVariant(on))});
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    void setInhibited(bool on) {
        auto reply = call("org.freedesktop.DBus.Properties", "Set",
                          {notifications, "Inhibited", QVariant::fromValue(QDBusVariant(on))});
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    // Succeeds as soon as the state matches, so it can show that a state is reached but not that
    // it stays.
    bool becomes(const DoNotDisturb& source, State state) {
        return runQtLoopUntil([&] { return source.state() == state; }, 10s);
    }

    // Static because gtest builds a new fixture for each test; an ordinary member would start from
    // 0 every time.
    static inline int connections = 0;
    // Members are destroyed in reverse order, so the folder with the socket and settings outlives
    // the processes that use it.
    TempDir dir;
    std::string address;
    std::unique_ptr<BackgroundProcess> daemon;
    std::unique_ptr<BackgroundProcess> service;
    std::unique_ptr<QDBusConnection> bus;
};

TEST_F(DoNotDisturbAdaptersTest, TheNotificationServicesInhibitedIsFollowedAsItChanges) {
    NotificationsInhibited absent(*bus);
    ASSERT_TRUE(runQtLoopUntil([&] { return absent.settled(); }));
    EXPECT_EQ(absent.state(), State::unknown);
    EXPECT_EQ(absent.unreadable(), "org.freedesktop.Notifications is not on the session bus");

    mockNotifications();
    addInhibited(false);
    NotificationsInhibited source(*bus);
    int changes = 0;
    auto watch = source.watch([&] { ++changes; });
    ASSERT_TRUE(becomes(source, State::off));
    setInhibited(true);
    EXPECT_TRUE(becomes(source, State::on)) << "PropertiesChanged";
    setInhibited(false);
    EXPECT_TRUE(becomes(source, State::off));
    // The watch was set before the loop ran, so the first reading counts too: unknown to off, off
    // to on, on to off.
    EXPECT_EQ(changes, 3);

    // The service gone: unknown; a new one read when it takes the name.
    stopService(notifications);
    EXPECT_TRUE(becomes(source, State::unknown));
    mockNotifications();
    // The state is unknown both before and after the new service is read, so only the reason's
    // text can show that the read took place.
    EXPECT_TRUE(runQtLoopUntil([&] {
        return source.unreadable().find("answered") != std::string::npos;
    })) << "a service without Inhibited: "
        << source.unreadable();
    addInhibited(true);
    setInhibited(true);
    EXPECT_TRUE(becomes(source, State::on));
}

TEST_F(DoNotDisturbAdaptersTest, XfceNotifydsSettingIsFollowedThroughXfconfd) {
    const auto program = xfconfd();
    ASSERT_FALSE(program.empty()) << "xfconf comes with scripts/deps.sh test";
    serve({program}, "org.xfce.Xfconf");
    XfconfDoNotDisturb source(*bus);
    EXPECT_TRUE(becomes(source, State::off)) << "never switched: off";
    auto query = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {"/usr/bin/xfconf-query", "-c", "xfce4-notifyd", "-p", "/do-not-disturb"});
        EXPECT_EQ(runProgram(arguments, environment()), 0);
    };
    // The property does not exist yet: -n creates it and -t gives its type. The later calls change
    // an existing one and need only -s.
    query({"-n", "-t", "bool", "-s", "true"});
    EXPECT_TRUE(becomes(source, State::on));
    query({"-s", "false"});
    EXPECT_TRUE(becomes(source, State::off));
    query({"-s", "true"});
    EXPECT_TRUE(becomes(source, State::on));
    query({"-r"});
    EXPECT_TRUE(becomes(source, State::off)) << "removed: the default again";

    // Another channel's property of the same name is not ours.
    EXPECT_EQ(runProgram({"/usr/bin/xfconf-query", "-c", "xfwm4", "-p", "/do-not-disturb", "-n",
                          "-t", "bool", "-s", "true"},
                         environment()),
              0);
    // The state should stay off, so there is no change to wait for. The pause gives a signal from
    // the other channel time to arrive.
    runQtLoopFor(300ms);
    EXPECT_EQ(source.state(), State::off);
    stopService("org.xfce.Xfconf");
    // Made after the name has gone, so this source never had a value to fall back on.
    XfconfDoNotDisturb gone(*bus);
    EXPECT_TRUE(becomes(gone, State::unknown));
}

// GLib keeps its session bus and settings folders for the life of a process: the GSettings
// source runs in a process of its own with the private bus in its environment.
TEST_F(DoNotDisturbAdaptersTest, GnomesShowBannersIsFollowedThroughGSettingsOnDconf) {
    // The first run only starts the service and runs this same test again as a child, whose exit
    // code carries the result of the checks below.
    if (!isRerunChild()) {
        serve({"/usr/libexec/dconf-service"}, "ca.desrt.dconf");
        EXPECT_EQ(rerunThisTest({}, environment()), 0);
        return;
    }
    GnomeShowBanners source;
    ASSERT_EQ(source.state(), State::off) << source.unreadable();
    auto set = [&](const char* showBanners) {
        // No environment is passed: the child inherited the first run's bus and folders, while
        // environment() here would name the bus of the child's own SetUp.
        EXPECT_EQ(runProgram({"/usr/bin/gsettings", "set", "org.gnome.desktop.notifications",
                              "show-banners", showBanners}),
                  0);
    };
    set("false");
    // The key has the opposite sense: banners hidden means Do Not Disturb is on.
    EXPECT_TRUE(becomes(source, State::on));
    set("true");
    EXPECT_TRUE(becomes(source, State::off));
}

TEST_F(DoNotDisturbAdaptersTest, TheDesktopsSourcesCombineAndAnUnreadableDesktopIsLoggedOnce) {
    CapturingLog log;
    {
        DesktopDoNotDisturb nothing(log, *bus, "KDE");
        ASSERT_TRUE(runQtLoopUntil([&] { return nothing.settled(); }));
        EXPECT_EQ(nothing.state(), State::unknown);
        // Leaves time for a repeated message to show up; the comparison with a one-line list would
        // then fail.
        runQtLoopFor(200ms);
    }
    EXPECT_EQ(log.snapshot(),
              std::vector<std::string>{
                  "Bellwick: the desktop's Do Not Disturb cannot be read "
                  "(org.freedesktop.Notifications is not on the session bus); sounds play as if "
                  "it were off"});

    const auto program = xfconfd();
    ASSERT_FALSE(program.empty());
    serve({program}, "org.xfce.Xfconf");
    DesktopDoNotDisturb xfce(log, *bus, "XFCE");
    EXPECT_TRUE(becomes(xfce, State::off)) << "one source read is enough";
    EXPECT_EQ(runProgram({"/usr/bin/xfconf-query", "-c", "xfce4-notifyd", "-p", "/do-not-disturb",
                          "-n", "-t", "bool", "-s", "true"},
                         environment()),
              0);
    EXPECT_TRUE(becomes(xfce, State::on));
    // The one line is still the KDE source's, since both sources write to the same log.
    EXPECT_EQ(log.snapshot().size(), 1u) << "nothing more once a source can be read";
}

}  // namespace
}  // namespace bellwick::test
