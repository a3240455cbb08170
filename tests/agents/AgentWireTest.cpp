// The wire from the real hook tool, through a private session bus and the D-Bus adapter, to
// the monitor and a recording player.
#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "TestStore.h"
#include "agents/AgentMonitor.h"
#include "platform/linux/session/DBusAgentBus.h"
#include "platform/linux/session/QtMainQueue.h"
#include "support/QtLoop.h"
#include "support/RecordingSoundRequests.h"
#include "support/TempDir.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A dbus-daemon of our own, so that no other test's signals reach the monitor.
class PrivateBus {
  public:
    // Every early return leaves address empty, which is how SetUp knows that there is no bus and
    // skips the test.
    PrivateBus() {
        ensureQtApplication();
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) return;
        const auto socket = QString::fromStdString((dir.path() / "bus").string());
        // With --nofork the daemon stays the direct child of this QProcess, so the destructor can
        // end it. --print-address=1 writes the address to standard output, where it is read below.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1",
                                     "--address=unix:path=" + socket});
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) return;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        // Asks first and kills only after five seconds; the last wait collects the killed process.
        // This runs before the members go, so the socket's directory outlives the daemon.
        daemon.terminate();
        if (!daemon.waitForFinished(5000)) daemon.kill();
        daemon.waitForFinished(5000);
    }

    TempDir dir;
    QProcess daemon;
    QString address;
};

// Each test drives the whole path: a hook process or a raw sender emits a signal, DBusAgentBus
// receives it, AgentMonitor judges it by the settings, and the player records a request and its
// origin instead of making a sound. Receiving needs the Qt loop, so tests must run it before they
// look at the player.
class AgentWireTest : public ::testing::Test {
  protected:
    // One daemon serves the whole suite, while each test gets its own adapter, monitor, settings
    // and player.
    static void SetUpTestSuite() { bus = new PrivateBus; }
    static void TearDownTestSuite() {
        delete bus;
        bus = nullptr;
    }

    void SetUp() override {
        // A skip here leaves out the test body, but TearDown still runs; resetting the two empty
        // pointers does nothing.
        if (bus->address.isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started";
        agentBus = std::make_unique<DBusAgentBus>(bus->address.toStdString());
        monitor = std::make_unique<AgentMonitor>(settings.store, player, *agentBus, queue, clock);
        settings.store.claudeAgentEnabled = true;
        settings.store.codexAgentEnabled = true;
        monitor->start();
    }
    void TearDown() override {
        // The monitor was built on a reference to the bus adapter, so it has to go first.
        monitor.reset();
        agentBus.reset();
    }

    // Starts the installed tool the way an agent does; it exits on its own.
    std::unique_ptr<QProcess> startHook(const QStringList& arguments,
                                        const QByteArray& input = {}) {
        auto process = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        // The tool gets the normal environment except for the bus address, so its signals go to
        // the private daemon and not to the user's session.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus->address);
        process->setProcessEnvironment(environment);
        process->start(BELLWICK_HOOK_PATH, arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        process->write(input);
        // Closing the channel gives the tool an end of input, so reading standard input to its end
        // cannot hang.
        process->closeWriteChannel();
        return process;
    }
    void runHook(const QStringList& arguments, const QByteArray& input = {}) {
        auto process = startHook(arguments, input);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(process->waitForFinished(5000));
        EXPECT_EQ(process->exitCode(), 0);
    }
    // Returns as soon as at least count requests are there, so it cannot show that there are no
    // more. Tests that need an exact number run the loop a little longer and then compare the
    // whole list.
    bool waitForRequests(std::size_t count) {
        return runQtLoopUntil([&] { return player.requests.size() >= count; }, 5000ms);
    }

    static PrivateBus* bus;
    TestStore settings;
    RecordingSoundRequests player;
    QtMainQueue queue;
    SystemClock clock;
    std::unique_ptr<DBusAgentBus> agentBus;
    std::unique_ptr<AgentMonitor> monitor;
};

PrivateBus* AgentWireTest::bus = nullptr;

TEST_F(AgentWireTest, PermissionPromptPlaysTheShuffleWithItsWholeList) {
    const std::vector<std::string> three{"/s/one.wav", "/s/two.mp3", "/s/three.m4a"};
    settings.store.claudeNeedsYouSoundMode = SoundSelectionMode::shuffle;
    settings.store.claudeNeedsYouSoundPaths = three;
    // The tool turns a permission_prompt notification into claude's needs_you event, as the key in
    // the expected request shows.
    runHook({"claude", "notification"}, R"({"notification_type": "permission_prompt"})");
    ASSERT_TRUE(waitForRequests(1));
    runQtLoopFor(200ms);
    EXPECT_EQ(player.requests,
              (std::vector<SoundRequest>{{"shuffle", "Claude", "claude_needs_you", three}}));
}

TEST_F(AgentWireTest, CodexDoneInSingleModeWithAnEmptyListPlaysNoPath) {
    settings.store.codexDoneSoundMode = SoundSelectionMode::single;
    // An empty list does not cancel the request: it still goes out with its mode and key, only
    // without paths.
    settings.store.codexDoneSoundPaths = {};
    runHook({"codex", "done"});
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(player.requests, (std::vector<SoundRequest>{{"single", "Codex", "codex_done", {}}}));
}

TEST_F(AgentWireTest, SwitchedOffAgentOrEventStaysSilent) {
    // The monitor is already running, so this also shows that settings are read when an event
    // arrives and not just at start.
    settings.store.claudeAgentEnabled = false;
    settings.store.codexNeedsYouSoundEnabled = false;
    runHook({"claude", "done"});
    runHook({"codex", "needs_you"});
    runQtLoopFor(300ms);
    EXPECT_TRUE(player.requests.empty());

    // Silence alone could mean a broken wire. This event must get through, and its being the only
    // key shows that the two before it were dropped, not late.
    runHook({"codex", "done"});
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(player.keys(), std::vector<std::string>{"codex_done"});
}

TEST_F(AgentWireTest, StartingTwiceStillGivesOneRequestPerNotification) {
    // SetUp has started the monitor already. If a second start subscribed again, the one signal
    // below would give two requests.
    monitor->start();
    // With no arguments at all the tool reports claude's done event.
    runHook({});
    ASSERT_TRUE(waitForRequests(1));
    runQtLoopFor(300ms);
    EXPECT_EQ(player.keys(), std::vector<std::string>{"claude_done"});
}

TEST_F(AgentWireTest, NothingArrivesAfterStop) {
    monitor->stop();
    runHook({"claude", "done"});
    runHook({"codex", "needs_you"});
    runQtLoopFor(300ms);
    EXPECT_TRUE(player.requests.empty());
}

TEST_F(AgentWireTest, BothAgentsAtOnceAreJudgedSeparately) {
    settings.store.codexAgentEnabled = false;
    // The three processes run side by side and their signals may arrive in any order, which is why
    // the keys are sorted before comparing.
    auto claude = startHook({"claude", "notification"}, R"({"notification_type":"idle_prompt"})");
    auto codex = startHook({"codex", "needs_you"});
    auto claudeDone = startHook({"claude", "done"});
    for (auto* process : {claude.get(), codex.get(), claudeDone.get()})
        ASSERT_TRUE(process->waitForFinished(5000));
    ASSERT_TRUE(waitForRequests(2));
    runQtLoopFor(300ms);
    auto keys = player.keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"claude_done", "claude_needs_you"}));
}

TEST_F(AgentWireTest, AdapterIgnoresArgumentsAndOtherSignals) {
    auto sender = QDBusConnection::connectToBus(bus->address, "agent-wire-sender");
    // Sends raw signals without the tool, so that the path, interface, member and arguments can
    // each be wrong on their own.
    auto send = [&](const char* path, const char* interface, const char* member,
                    const QVariantList& arguments) {
        auto signal = QDBusMessage::createSignal(path, interface, member);
        signal.setArguments(arguments);
        ASSERT_TRUE(sender.send(signal));
    };
    send("/com/bellwick/agent", "com.bellwick.agent.claude", "other", {});
    send("/elsewhere", "com.bellwick.agent.claude", "done", {});
    // Sent last on the same connection: once it is heard, the wrong member and the wrong path have
    // gone by already. Its odd arguments do not stop it from counting.
    send("/com/bellwick/agent", "com.bellwick.agent.codex", "done", {QVariant(42), "text"});
    ASSERT_TRUE(waitForRequests(1));
    runQtLoopFor(300ms);
    EXPECT_EQ(player.keys(), std::vector<std::string>{"codex_done"});
    QDBusConnection::disconnectFromBus("agent-wire-sender");
}

TEST_F(AgentWireTest, TheToolTellsItsAgentsProcessProjectAndSession) {
    auto process = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus->address);
    process->setProcessEnvironment(environment);
    // A folder other than the cwd in the input, so the project shows which of the two was used.
    process->setWorkingDirectory(QString::fromStdString(bus->dir.path().string()));
    // The agent runs the hook command through a shell: the tool's parent is the shell.
    process->start("/bin/sh", {"-c", "\"$0\" claude notification; echo $$", BELLWICK_HOOK_PATH});
    ASSERT_TRUE(process->waitForStarted(5000));
    process->write(R"({"notification_type":"permission_prompt","session_id":"9a1c",)"
                   R"("cwd":"/home/u/src/bellwick","message":"Claude needs your permission"})");
    process->closeWriteChannel();
    ASSERT_TRUE(process->waitForFinished(5000));
    const int shell = QString::fromUtf8(process->readAllStandardOutput()).trimmed().toInt();
    ASSERT_TRUE(waitForRequests(1));
    const AgentEventContext& context = player.origins.at(0).context;
    EXPECT_EQ(player.origins[0].kind, SoundOrigin::Kind::agentNeedsYou);
    // The tool reports its parent, the shell, as the agent's process. The ancestors start one step
    // above that, with this test program, which started the shell.
    EXPECT_EQ(context.agentPid, shell);
    ASSERT_FALSE(context.agentAncestors.empty());
    EXPECT_EQ(context.agentAncestors.front(), QCoreApplication::applicationPid())
        << "the shell's forebears, read while it ran";
    EXPECT_EQ(context.project, "bellwick") << "the input's working folder";
    EXPECT_EQ(context.session, "9a1c");
    EXPECT_EQ(context.message, "Claude needs your permission");
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(context.host, names.nodename) << "the same machine a socket line names";

    runHook({"codex", "done"});  // no input read: the tool's own folder names the project
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(player.origins.at(1).kind, SoundOrigin::Kind::agentDone);
    // No shell stands between them this time, so the tool's parent is the test program itself.
    EXPECT_EQ(player.origins[1].context.agentPid, QCoreApplication::applicationPid());
    EXPECT_EQ(player.origins[1].context.project,
              std::filesystem::current_path().filename().string());
}

// What other senders may put on the wire: a bare signal (an older tool), fields of another
// shape, and more fields than anyone needs.
TEST_F(AgentWireTest, FieldsOfAnyShapeAreReadOrLeftAndBounded) {
    // Qt can put this map type into a message only once it is registered.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    auto sender = QDBusConnection::connectToBus(bus->address, "agent-wire-fields");
    auto send = [&](const char* member, const QVariantList& arguments) {
        auto signal =
            QDBusMessage::createSignal("/com/bellwick/agent", "com.bellwick.agent.claude", member);
        signal.setArguments(arguments);
        ASSERT_TRUE(sender.send(signal));
    };
    QMap<QString, QString> many;
    // Two-digit padding keeps the keys in sorted order, k00 to k39. With pid and session added the
    // map has 42 pairs, and the first sixteen are k00 to k15, none of them a known field.
    for (int i = 0; i < 40; ++i) many.insert(QStringLiteral("k%1").arg(i, 2, 10, QChar('0')), "v");
    many.insert("pid", "31");
    many.insert("session", QString(500, 'x'));
    QMap<QString, QVariant> variants{{"pid", 7}};
    send("done", {});
    send("needs_you", {QVariant::fromValue(variants)});  // a{sv}: no fields
    ASSERT_TRUE(waitForRequests(2));
    send("done", {QVariant::fromValue(many)});
    ASSERT_TRUE(waitForRequests(3));
    // A signal without fields still counts as an event; its context is simply empty, machine
    // included.
    EXPECT_EQ(player.origins.at(0).context, AgentEventContext{});
    EXPECT_EQ(player.origins.at(1).context, AgentEventContext{});
    // The first sixteen pairs come through, in the bus's order of the map's keys: "pid" is
    // after them and stays out; "session" too.
    EXPECT_EQ(player.origins.at(2).context, AgentEventContext{});
    // The same two fields in a small map are within the bound and get read, with the 500-character
    // session cut to 64. No pidns is given, and the pid is accepted.
    QMap<QString, QString> few{{"pid", "31"}, {"session", QString(500, 'x')}};
    send("done", {QVariant::fromValue(few)});
    ASSERT_TRUE(waitForRequests(4));
    EXPECT_EQ(player.origins.at(3).context.agentPid, 31);
    EXPECT_EQ(player.origins[3].context.session, std::string(64, 'x'));

    // Process ids from a namespace of their own name other processes here.
    const QString here = QString::fromStdString(fs::read_symlink("/proc/self/ns/pid").string());
    QMap<QString, QString> foreign{
        {"pid", "31"}, {"ancestors", "30 1"}, {"pidns", "pid:[1]"}, {"session", "s"}};
    send("done", {QVariant::fromValue(foreign)});
    ASSERT_TRUE(waitForRequests(5));
    EXPECT_EQ(player.origins.at(4).context.agentPid, std::nullopt);
    EXPECT_TRUE(player.origins[4].context.agentAncestors.empty());
    EXPECT_EQ(player.origins[4].context.session, "s") << "the rest is kept";
    // Only the namespace changes from the last signal, so the pid that was dropped there and is
    // kept here must depend on it alone.
    foreign["pidns"] = here;
    send("done", {QVariant::fromValue(foreign)});
    ASSERT_TRUE(waitForRequests(6));
    EXPECT_EQ(player.origins.at(5).context.agentPid, 31) << "this namespace's";
    QDBusConnection::disconnectFromBus("agent-wire-fields");
}

// This machine's events on the bus carry its name, as its socket lines do; said aloud, the
// project is enough.
TEST_F(AgentWireTest, ALocalEventSaysItsProjectWithoutTheMachine) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    settings.store.sayProjectName = true;
    // The monitor has to be told its own machine's name to recognise the event as local. The
    // context keeps the host either way; only the spoken line leaves it out.
    monitor->setThisMachine(names.nodename);
    runHook({"claude", "done"}, R"({"session_id":"s1","cwd":"/home/u/src/bellwick"})");
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(player.origins.at(0).context.host, names.nodename);
    EXPECT_EQ(player.origins[0].context.project, "bellwick");
    EXPECT_EQ(player.spokenLines.at(0), "bellwick");
}

// Claude Code's reminder that it still waits comes over the bus as such, and plays only while
// the user wants reminders.
TEST_F(AgentWireTest, AReminderOnTheBusFollowsTheReminderSetting) {
    struct Case {
        const char* name;
        bool remind;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"reminders on", true, {"claude_needs_you", "codex_done"}},
        {"reminders off", false, {"codex_done"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.store.remindWhenAgentWaits = c.remind;
        // Both rows share one monitor and player. Requests and origins are cleared together
        // because the loop below pairs them by index.
        player.requests.clear();
        player.origins.clear();
        runHook(
            {"claude", "notification"},
            R"({"notification_type":"idle_prompt","message":"Claude is waiting for your input"})");
        runHook({"codex", "done"});  // the last in line: once it is heard, so is the reminder
        // Waits for a key rather than a number of requests, since the rows expect two and one.
        ASSERT_TRUE(runQtLoopUntil(
            [&] {
                const auto keys = player.keys();
                return std::find(keys.begin(), keys.end(), "codex_done") != keys.end();
            },
            5000ms));
        runQtLoopFor(200ms);
        auto keys = player.keys();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys);
        // The flag must be true on claude's idle prompt and false on codex's done, so it cannot
        // simply be set on every event.
        for (std::size_t i = 0; i < player.requests.size(); ++i)
            EXPECT_EQ(player.origins.at(i).context.reminder,
                      player.requests[i].defaultKey == "claude_needs_you");
    }
}

TEST_F(AgentWireTest, AFloodCostsOneWaitingTaskPerName) {
    // The fixture's monitor uses the same bus adapter and player, so it is stopped to keep its
    // requests out of the count.
    monitor->stop();
    // Tasks put here stay until the test runs them, so the number waiting can be counted while
    // signals pour in.
    VirtualQueue waiting;
    AgentMonitor flooded(settings.store, player, *agentBus, waiting, waiting);
    flooded.start();
    auto sender = QDBusConnection::connectToBus(bus->address, "agent-wire-flood");
    auto send = [&](const char* interface, const char* member) {
        ASSERT_TRUE(
            sender.send(QDBusMessage::createSignal("/com/bellwick/agent", interface, member)));
    };
    // The 40000 signals carry just two different names and may leave two tasks; codex's done below
    // adds the third.
    for (int i = 0; i < 20000; ++i) {
        send("com.bellwick.agent.claude", "done");
        send("com.bellwick.agent.codex", "needs_you");
    }
    // The bus keeps order: once the last name's task is there, the flood has been read.
    send("com.bellwick.agent.codex", "done");
    ASSERT_TRUE(runQtLoopUntil([&] { return waiting.scheduledCount() >= 3; }, 30000ms));
    // The wait above ends at three or more. The extra time would let a surplus task show before
    // the exact count is checked.
    runQtLoopFor(300ms);
    EXPECT_EQ(waiting.scheduledCount(), 3u);
    // Running the three tasks gives one request for each name, however many signals stood behind
    // it.
    waiting.runPending();
    auto keys = player.keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"claude_done", "codex_done", "codex_needs_you"}));

    // Once its task has run, a name must be able to queue again. If it stayed marked as waiting,
    // this count would remain at zero and the agent would fall silent after its first event.
    send("com.bellwick.agent.claude", "done");
    ASSERT_TRUE(runQtLoopUntil([&] { return waiting.scheduledCount() == 1; }));
    QDBusConnection::disconnectFromBus("agent-wire-flood");
}

}  // namespace
}  // namespace bellwick::test
