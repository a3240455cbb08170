/*
 * Drives an AgentMonitor from a hand-fed bus to recorded sound requests and notices, with a
 * virtual queue in place of real time. Delivering a name calls the monitor's handler at once, but
 * that handler only queues a hop; the switches are read and the sound is asked for when runPending
 * runs it. A test therefore starts the monitor, delivers, runs the queue and then looks at the
 * recorder, and settings changed before the run still count. Tests on the fixture share one store,
 * queue, bus and player, while some table tests build a fresh set for each row so that nothing
 * carries over.
 */
#include "agents/AgentMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "TestStore.h"
#include "agents/AgentNotice.h"
#include "support/RecordingSoundRequests.h"
#include "support/SeventhAgent.h"

namespace bellwick::test {
namespace {

// Delivers names the way a notification center would, counting registrations.
class FakeAgentBus final : public AgentBus {
  public:
    // Accepts every registration. The name is also logged in registrations, which removal does not
    // clear, so a test can still see what was registered and in which order.
    bool addObserver(const std::string& name, Handler handler) override {
        registrations.push_back(name);
        observers.emplace(name, std::move(handler));
        return true;
    }
    // Counts every call, even with nothing registered, so that a needless second removal would
    // show.
    void removeAllObservers() override {
        ++removals;
        observers.clear();
    }
    // Calls the handlers on the caller's own thread, before it returns. A name without observers
    // gives an empty range and nothing happens. No handler may add or remove observers from in
    // here, since the loop walks the live map.
    void deliver(const std::string& name, const AgentEventContext& context = {}) {
        auto [first, last] = observers.equal_range(name);
        for (auto it = first; it != last; ++it) it->second(context);
    }

    // A multimap, so that registering a name twice would deliver twice instead of being hidden.
    std::multimap<std::string, Handler> observers;
    std::vector<std::string> registrations;
    int removals = 0;
};

// A monitor that is built but not started, so each test chooses when observing begins.
class AgentMonitorTest : public ::testing::Test {
  protected:
    // Turned on here because agents can be off by default; tests that need another agent switch it
    // on themselves.
    AgentMonitorTest() {
        store.claudeAgentEnabled = true;
        store.codexAgentEnabled = true;
    }

    // The order of the members matters. store and queue refer into settings, and the monitor
    // refers to everything above it; declared last, it is destroyed first, while the bus that its
    // destructor calls still exists.
    TestStore settings;
    SettingsStore& store = settings.store;
    VirtualQueue& queue = settings.queue;
    RecordingSoundRequests player;
    FakeAgentBus bus;
    // The same virtual queue fills both queue parameters, so one runPending runs whatever the
    // monitor has put on either.
    AgentMonitor monitor{store, player, bus, queue, queue};
};

TEST_F(AgentMonitorTest, StartRegistersEveryAgentsNamesOnceAndStopRemovesThemAtOnce) {
    EXPECT_FALSE(monitor.isObserving());
    EXPECT_TRUE(bus.registrations.empty()) << "construction registers nothing";
    monitor.start();
    // A second start must add nothing: with the names registered twice, the list below would be
    // twice as long and each sound would be asked for twice.
    monitor.start();
    // Compared as a whole, so the order is checked too: agent by agent, needs_you before done.
    EXPECT_EQ(bus.registrations,
              (std::vector<std::string>{
                  "com.bellwick.agent.claude.needs_you", "com.bellwick.agent.claude.done",
                  "com.bellwick.agent.codex.needs_you", "com.bellwick.agent.codex.done",
                  "com.bellwick.agent.gemini.needs_you", "com.bellwick.agent.gemini.done",
                  "com.bellwick.agent.qwen.needs_you", "com.bellwick.agent.qwen.done",
                  "com.bellwick.agent.copilot.needs_you", "com.bellwick.agent.copilot.done",
                  "com.bellwick.agent.opencode.needs_you", "com.bellwick.agent.opencode.done",
                  "com.bellwick.agent.droid.needs_you", "com.bellwick.agent.droid.done",
                  "com.bellwick.agent.kilo.needs_you", "com.bellwick.agent.kilo.done",
                  // pi and Cline CLI have no "needs you".
                  "com.bellwick.agent.pi.done", "com.bellwick.agent.cline.done"}));
    bus.deliver("com.bellwick.agent.claude.done");
    queue.runPending();
    EXPECT_EQ(player.requests.size(), 1u);

    // Two stops for one start make one removal, so stopping a monitor that is not observing does
    // not touch the bus.
    monitor.stop();
    monitor.stop();
    EXPECT_EQ(bus.removals, 1);
    EXPECT_FALSE(monitor.isObserving());
    // Nothing reaches the monitor any more, so the count stays at the 1 from before the stop.
    bus.deliver("com.bellwick.agent.claude.done");
    queue.runPending();
    EXPECT_EQ(player.requests.size(), 1u);
}

TEST_F(AgentMonitorTest, TheProjectsNameIsSaidAfterTheSoundWhenTheSettingIsOn) {
    struct Case {
        const char* name;
        bool say;
        const char* project;
        const char* host;
        std::string spoken;
    };
    // Names are made speakable: "my-api_v2" loses its separators, "api" is spelt out as letters
    // and the 2 is set apart from the v. The host is added only when it differs from this
    // machine's name, and without a project the host is not said either.
    const Case cases[] = {
        {"off by default", false, "bellwick", "", ""},
        {"on", true, "my-api_v2", "", "my A P I v 2"},
        {"from another machine", true, "bellwick", "build-box", "bellwick, on build box"},
        {"from this one through the socket", true, "bellwick", "desk", "bellwick"},
        {"no project told", true, "", "build-box", ""},
    };
    // Without this name the "desk" row would have nothing to be recognised by as this machine.
    monitor.setThisMachine("desk");
    monitor.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.sayProjectName = c.say;
        // The rows share one player, so what the row before recorded has to go.
        player.requests.clear();
        player.spokenLines.clear();
        AgentEventContext context;
        context.project = c.project;
        context.host = c.host;
        bus.deliver("com.bellwick.agent.claude.done", context);
        queue.runPending();
        // Stops here on a wrong count, since the next line indexes the first spoken line.
        ASSERT_EQ(player.requests.size(), 1u);
        EXPECT_EQ(player.spokenLines[0], c.spoken);
    }
    // An event whose sound is off says nothing either, and leaves nothing for the next sound.
    store.claudeDoneSoundEnabled = false;
    player.requests.clear();
    player.spokenLines.clear();
    AgentEventContext named;
    // Claude's event carries a project but is silent, and Codex's carries none but sounds. The one
    // request left must have an empty spoken line, or Claude's project would have leaked into it.
    named.project = "bellwick";
    bus.deliver("com.bellwick.agent.claude.done", named);
    bus.deliver("com.bellwick.agent.codex.done");
    queue.runPending();
    ASSERT_EQ(player.requests.size(), 1u);
    EXPECT_EQ(player.spokenLines[0], "");
}

// A request holds the mode, the agent's display name, the event's key and the paths. An expected
// list that is empty means no sound is asked for at all, which is different from a request with no
// paths.
TEST_F(AgentMonitorTest, EachNotificationFollowsItsAgentsSwitchesAndThePlayRule) {
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> arrange;
        std::string notification;
        std::vector<SoundRequest> expected;
    };
    // Shared by the rows that show the difference between the modes: shuffle passes all three on,
    // single just the first, "/a.wav".
    const std::vector<std::string> three{"/a.wav", "/b.mp3", "/c.m4a"};
    const Case cases[] = {
        {"an agent off by default", [](auto&) {}, "com.bellwick.agent.gemini.done", {}},
        {"an agent switched on",
         [&](auto& s) {
             s.opencodeAgentEnabled = true;
             s.opencodeNeedsYouSoundMode = SoundSelectionMode::shuffle;
             s.opencodeNeedsYouSoundPaths = three;
         },
         "com.bellwick.agent.opencode.needs_you",
         {{"shuffle", "OpenCode", "opencode_needs_you", three}}},
        {"an agent with only a done event",
         [](auto& s) { s.piAgentEnabled = true; },
         "com.bellwick.agent.pi.done",
         {{"shuffle", "pi", "pi_done", {}}}},
        {"a needs-you name of an agent that has no such event",
         [](auto& s) { s.clineAgentEnabled = true; },
         "com.bellwick.agent.cline.needs_you",
         {}},
        {"an agent's event off",
         [](auto& s) {
             s.qwenAgentEnabled = true;
             s.qwenDoneSoundEnabled = false;
         },
         "com.bellwick.agent.qwen.done",
         {}},
        {"agent off, event on",
         [](auto& s) { s.claudeAgentEnabled = false; },
         "com.bellwick.agent.claude.needs_you",
         {}},
        {"agent on, event off",
         [](auto& s) { s.claudeDoneSoundEnabled = false; },
         "com.bellwick.agent.claude.done",
         {}},
        {"single with an empty list",
         [](auto& s) {
             // An empty list is no reason to stay silent: the request is still made, with no paths
             // in it.
             s.codexDoneSoundMode = SoundSelectionMode::single;
             s.codexDoneSoundPaths = {};
         },
         "com.bellwick.agent.codex.done",
         {{"single", "Codex", "codex_done", {}}}},
        {"shuffle with three paths",
         [&](auto& s) {
             s.claudeNeedsYouSoundMode = SoundSelectionMode::shuffle;
             s.claudeNeedsYouSoundPaths = three;
         },
         "com.bellwick.agent.claude.needs_you",
         {{"shuffle", "Claude", "claude_needs_you", three}}},
        {"single with three paths",
         [&](auto& s) {
             s.codexNeedsYouSoundMode = SoundSelectionMode::single;
             s.codexNeedsYouSoundPaths = three;
         },
         "com.bellwick.agent.codex.needs_you",
         {{"single", "Codex", "codex_needs_you", {"/a.wav"}}}},
        {"settings read when it arrives",
         [&](auto& s) { s.claudeDoneSoundPaths = {"/late.wav"}; },
         "com.bellwick.agent.claude.done",
         {{"shuffle", "Claude", "claude_done", {"/late.wav"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set for each row, so neither switches nor waiting hops of one row reach the
        // next.
        TestStore fresh;
        fresh.store.claudeAgentEnabled = true;
        fresh.store.codexAgentEnabled = true;
        RecordingSoundRequests recorder;
        FakeAgentBus freshBus;
        AgentMonitor subject(fresh.store, recorder, freshBus, fresh.queue, fresh.queue);
        subject.start();
        // Delivered before the row's settings are applied, on purpose: every row then also shows
        // that the switches are read when the hop runs and not when the signal arrives.
        freshBus.deliver(c.notification);
        c.arrange(fresh.store);
        EXPECT_TRUE(recorder.requests.empty()) << "nothing happens before the main queue runs";
        fresh.queue.runPending();
        EXPECT_EQ(recorder.requests, c.expected);
    }
}

class RecordingNotifier final : public DesktopNotifier {
  public:
    // Keeps a copy of every notice in order, so tests can compare both content and number.
    void show(const DesktopNotice& notice) override { notices.push_back(notice); }
    std::vector<DesktopNotice> notices;
};

// The notice is the silent channel: mute and the cooldown leave it be, the switches that say
// whether the event counts do not.
TEST(AgentMonitorNoticesTest, ANoticeGoesWithEveryEventThatCountsWhileTheSettingIsOn) {
    // Sound and notice are expected separately, since a row may have one without the other.
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> arrange;
        AgentEventContext context;
        bool sounds;
        bool notice;
    };
    AgentEventContext reminder;
    reminder.session = "s1";
    reminder.reminder = true;
    // The muted row still expects a sound request: the monitor passes it on, so mute is not
    // applied at this point. The recorder stands where the player would be and sees requests, not
    // what is heard.
    const Case cases[] = {
        {"the setting off", [](auto& s) { s.showAgentNotifications = false; }, {}, true, false},
        {"the setting on", [](auto&) {}, {}, true, true},
        {"muted: the notice still tells", [](auto& s) { s.globalMute = true; }, {}, true, true},
        {"the event's switch off",
         [](auto& s) { s.claudeNeedsYouSoundEnabled = false; },
         {},
         false,
         false},
        {"the agent off", [](auto& s) { s.claudeAgentEnabled = false; }, {}, false, false},
        {"a reminder with reminders off", [](auto& s) { s.remindWhenAgentWaits = false; }, reminder,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestStore fresh;
        fresh.store.claudeAgentEnabled = true;
        fresh.store.showAgentNotifications = true;
        // The row's change comes after the two switches above it, so it can take either of them
        // back.
        c.arrange(fresh.store);
        RecordingSoundRequests recorder;
        RecordingNotifier notifier;
        FakeAgentBus freshBus;
        AgentMonitor subject(fresh.store, recorder, freshBus, fresh.queue, fresh.queue);
        // The monitor gets a bare pointer, so the notifier is declared before it and outlives it.
        subject.setNotifier(&notifier);
        subject.start();
        freshBus.deliver("com.bellwick.agent.claude.needs_you", c.context);
        fresh.queue.runPending();
        EXPECT_EQ(recorder.requests.size(), c.sounds ? 1u : 0u);
        if (!c.notice) {
            EXPECT_TRUE(notifier.notices.empty());
            continue;
        }
        const AgentRow& claude = agent("claude");
        // The expected notice is made with agentNotice itself, so this checks which events are
        // told and with which context, and leaves the wording aside.
        EXPECT_EQ(notifier.notices, (std::vector<DesktopNotice>{agentNotice(
                                        claude, *findEvent(claude, "needs_you"), c.context)}));
    }
}

TEST_F(AgentMonitorTest, TheMinuteReminderFollowsDoneOnceOnTheMonitorsClock) {
    monitor.start();
    // Both contexts carry the same project and session, so the reminders belong to the turn that
    // has just ended.
    AgentEventContext done{"", "web", "s1", "", std::nullopt, {}};
    AgentEventContext waiting{"",           "web", "s1", "Claude is waiting for your input",
                              std::nullopt, {}};
    waiting.reminder = true;
    bus.deliver("com.bellwick.agent.claude.done", done);
    queue.runPending();
    // The reminder arrives 60, 120 and 180 seconds after done, and the keys below show that just
    // the first of them sounds.
    for (int i = 0; i < 3; ++i) {
        queue.advanceSeconds(60);
        bus.deliver("com.bellwick.agent.claude.needs_you", waiting);
        queue.runPending();
    }
    EXPECT_EQ(player.keys(), (std::vector<std::string>{"claude_done", "claude_needs_you"}));

    // With "done" silent, the reminder after it is the one sound.
    store.claudeDoneSoundEnabled = false;
    // This second done makes no sound but still counts as a new end of turn: the reminder a minute
    // later is heard, although the two before it were dropped. The recorder is not cleared, so the
    // list below grows from two keys to three.
    bus.deliver("com.bellwick.agent.claude.done", done);
    queue.runPending();
    queue.advanceSeconds(60);
    bus.deliver("com.bellwick.agent.claude.needs_you", waiting);
    queue.runPending();
    EXPECT_EQ(player.keys(),
              (std::vector<std::string>{"claude_done", "claude_needs_you", "claude_needs_you"}));
}

// An agent added as a row is heard with no change to the monitor.
TEST(AgentMonitorRowsTest, ASeventhAgentsRowIsObservedAndJudgedByItsOwnSwitches) {
    // The extra agent's switches live in a store type of their own, and its row comes in through
    // the table given as the monitor's last argument, which the other tests leave at its default.
    BasicTestStore<SeventhAgentStore> settings;
    SeventhAgentStore& store = settings.store;
    RecordingSoundRequests player;
    FakeAgentBus bus;
    AgentMonitor monitor(store, player, bus, settings.queue, settings.queue,
                         tableWithSeventhAgent());
    monitor.start();
    // Its two names follow every other agent's.
    const auto count = bus.registrations.size();
    // The indexes below subtract from an unsigned count, which would wrap round if fewer than two
    // names were registered.
    ASSERT_GE(count, 2u);
    EXPECT_EQ(bus.registrations[count - 2], "com.bellwick.agent.seventh.needs_you");
    EXPECT_EQ(bus.registrations[count - 1], "com.bellwick.agent.seventh.done");
    EXPECT_EQ(
        std::count_if(bus.registrations.begin(), bus.registrations.end(),
                      [](const std::string& name) { return name.find("seventh") != name.npos; }),
        2);

    bus.deliver("com.bellwick.agent.seventh.done");
    settings.queue.runPending();
    EXPECT_TRUE(player.requests.empty()) << "its switch is off";

    // The monitor is already running, so these changes also show that a new agent's settings are
    // read anew for each event.
    store.seventhAgentEnabled = true;
    store.seventhNeedsYouSoundPaths = {"/a.wav", "/b.wav"};
    store.seventhDoneSoundEnabled = false;
    bus.deliver("com.bellwick.agent.seventh.needs_you");
    bus.deliver("com.bellwick.agent.seventh.done");
    settings.queue.runPending();
    // Both events were delivered, but done is switched off on its own, so one request is left, in
    // shuffle mode with both paths.
    EXPECT_EQ(player.requests,
              (std::vector<SoundRequest>{
                  {"shuffle", "Seventh", "seventh_needs_you", {"/a.wav", "/b.wav"}}}));
}

TEST_F(AgentMonitorTest, BothAgentsAtOnceAreJudgedBySeparateSwitches) {
    monitor.start();
    // Switched off after the start: the names of Codex stay registered, and its events are turned
    // away one by one when their hops run.
    store.codexAgentEnabled = false;
    bus.deliver("com.bellwick.agent.claude.done");
    bus.deliver("com.bellwick.agent.codex.done");
    bus.deliver("com.bellwick.agent.codex.needs_you");
    bus.deliver("com.bellwick.agent.claude.needs_you");
    queue.runPending();
    // The two that remain keep the order in which they were delivered.
    EXPECT_EQ(player.keys(), (std::vector<std::string>{"claude_done", "claude_needs_you"}));
}

TEST_F(AgentMonitorTest, NotificationsWhileTheirHopWaitsAreFoldedIntoIt) {
    monitor.start();
    // The fixture's changes to the settings may already have scheduled work, so the hops are
    // counted from here.
    const auto saving = queue.scheduledCount();
    // Delivers from another thread, which is how the handlers can be called away from the main
    // queue. The join comes before the queue is looked at, so the two threads do not overlap
    // there.
    std::thread sender([&] {
        for (int i = 0; i < 1000; ++i) bus.deliver("com.bellwick.agent.codex.needs_you");
        bus.deliver("com.bellwick.agent.claude.done");
    });
    sender.join();
    // 1001 deliveries under two names leave two hops: 1000 for Codex fold into one, and Claude's
    // single one keeps its own.
    EXPECT_EQ(queue.scheduledCount(), saving + 2) << "one waiting hop per name";
    queue.runPending();
    EXPECT_EQ(player.keys(), (std::vector<std::string>{"codex_needs_you", "claude_done"}));

    // Once the hop has run, the next notification gets one of its own.
    bus.deliver("com.bellwick.agent.codex.needs_you");
    // Folding must end when the hop runs; if the name stayed marked as waiting, this event and all
    // later ones under it would be lost.
    queue.runPending();
    EXPECT_EQ(player.keys(),
              (std::vector<std::string>{"codex_needs_you", "claude_done", "codex_needs_you"}));
}

// Each request is recorded with an origin, whose kind tells the event apart and whose context must
// be the one that was delivered.
TEST_F(AgentMonitorTest, EachEventSaysWhoAsksWithTheContextItCarries) {
    monitor.start();
    const AgentEventContext local{"", "bellwick", "9a1c", "", 4242, {7}};
    const auto ofPid = [](int pid) { return AgentEventContext{"", "", "", "", pid, {}}; };
    // A line from another machine: its host and no process.
    const AgentEventContext remote{"build-1", "", "", "Needs you", std::nullopt, {}};
    bus.deliver("com.bellwick.agent.claude.needs_you", local);
    queue.runPending();
    bus.deliver("com.bellwick.agent.codex.done");  // a bare signal: an empty context
    queue.runPending();
    // Folded arrivals: the latest one's context counts.
    bus.deliver("com.bellwick.agent.claude.done", ofPid(1));
    // Both arrive before the queue runs, so they share one hop, and pid 2 replaces pid 1 instead
    // of making a second request.
    bus.deliver("com.bellwick.agent.claude.done", ofPid(2));
    queue.runPending();
    bus.deliver("com.bellwick.agent.codex.needs_you", remote);
    queue.runPending();
    // Five deliveries, four requests, because two of them were folded; the asserted size also
    // guards the indexing below.
    ASSERT_EQ(player.origins.size(), 4u);
    const auto& asks = player.origins;
    EXPECT_EQ(asks[0].kind, SoundOrigin::Kind::agentNeedsYou);
    EXPECT_EQ(asks[0].context, local);
    EXPECT_EQ(asks[1].kind, SoundOrigin::Kind::agentDone);
    // A signal without fields must give a default context and not the one left by Claude's event
    // just before it.
    EXPECT_EQ(asks[1].context, AgentEventContext{});
    EXPECT_EQ(asks[2].context.agentPid, 2);
    EXPECT_EQ(asks[3].context, remote);
}

// The store, bus, recorder and queue are made outside the inner block, so the monitor is the one
// thing that is gone when the queue runs.
TEST_F(AgentMonitorTest, QueuedWorkOfADestroyedMonitorIsDropped) {
    TestStore fresh;
    fresh.store.claudeAgentEnabled = true;
    RecordingSoundRequests recorder;
    FakeAgentBus freshBus;
    {
        AgentMonitor subject(fresh.store, recorder, freshBus, fresh.queue, fresh.queue);
        subject.start();
        // Leaves a hop waiting in the queue when the block ends and the monitor is destroyed.
        freshBus.deliver("com.bellwick.agent.claude.done");
    }
    // The monitor was never stopped by hand, so this one removal comes from its destructor.
    // Handlers left on the bus would otherwise call into a destroyed object.
    EXPECT_EQ(freshBus.removals, 1);
    // The waiting hop may still be in the queue, so it has to notice that its monitor is gone and
    // do nothing; going on would use freed state or ask for a sound.
    fresh.queue.runPending();
    EXPECT_TRUE(recorder.requests.empty());
}

}  // namespace
}  // namespace bellwick::test
