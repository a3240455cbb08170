/*
 * Checks which sounds the quiet rules hold, the words given as the reason, and what the player
 * logs for a held sound. Most tests arrange the store and the fakes and then call weigh, which
 * asks the policy for a reason at the queue's present time; nullopt means the sound plays. A table
 * takes the rules through their edges, and separate tests cover focus queries, the cooldown,
 * inserted rules and the reason for machine sounds. QuietPlayerTest puts the same policy behind a
 * SoundPlayer.
 */
#include "sounds/quiet/QuietPolicy.h"

#include <gtest/gtest.h>

#include "settings/SettingsStore.h"
#include "sounds/SoundPlayer.h"
#include "sounds/SoundsFixture.h"
#include "sounds/quiet/TimedMute.h"
#include "support/FakeDesktop.h"
#include "support/FakeWallClock.h"
#include "support/RecordingAudio.h"

namespace bellwick::test {
namespace {

using Kind = SoundOrigin::Kind;
// The fake focus is keyed by this number, so a case's front entry and the origin it weighs must
// share it.
constexpr int agentPid = 4242;

// An agent's event as the local bus brings it, or without the process (a remote host's).
SoundOrigin agent(Kind kind, std::optional<int> pid = agentPid) {
    SoundOrigin origin{kind, {}};
    origin.context.agentPid = pid;
    return origin;
}

// The rules on fakes of the desktop, at 12:00 local time.
class QuietPolicyTest : public SoundsFixture {
  protected:
    void SetUp() override { build(); }
    // Built on first use, from the store of that moment. After another build(), policy_ has to be
    // reset so that the next call picks up the new store. The last port is left empty, and times
    // then read like 13:00.
    QuietPolicy& policy() {
        if (!policy_)
            policy_ =
                std::make_unique<QuietPolicy>(QuietPorts{*store, &wall, &doNotDisturb, &focus, {}});
        return *policy_;
    }
    // The group and trigger names stay the same for machine sounds too, so the origin is what
    // tells the kinds apart. Without a lastPlay there is no earlier sound, and the cooldown cannot
    // hold.
    std::optional<std::string> weigh(const SoundOrigin& origin,
                                     std::optional<TimePoint> lastPlay = std::nullopt) {
        return policy().holdReason({"Claude", "claude_done", origin, queue.now(), lastPlay});
    }

    FakeWallClock wall{queue, 12, 0};
    FakeDoNotDisturb doNotDisturb;
    FakeTerminalFocus focus;
    // Declared after the fakes, so it is destroyed before the objects whose addresses it was
    // given.
    std::unique_ptr<QuietPolicy> policy_;
};

// What a case arranges before the sound is weighed.
struct World {
    // References, so that arranging a case changes the very objects the policy reads. A World is
    // good for one case, since build replaces the store.
    SettingsStore& store;
    FakeWallClock& wall;
    FakeDoNotDisturb& doNotDisturb;
    FakeTerminalFocus& focus;
};

struct Case {
    const char* name;
    std::function<void(World&)> arrange;
    Kind kind;
    std::optional<std::string> held;  // none: plays
};

// Takes minutes after midnight, so 22 * 60 is 22:00, and a start later than the end spans
// midnight. Values are stored as given, which lets a case go out of range: 11 * 60 + 1440 = 2100
// comes back into the day as 660, or 11:00, and -(23 * 60) = -1380 as 60, or 01:00.
void quietHours(SettingsStore& s, int from, int to, bool exceptNeedsYou = false) {
    s.quietHoursEnabled = true;
    s.quietHoursFrom = double(from);
    s.quietHoursTo = double(to);
    s.quietHoursExceptNeedsYou = exceptNeedsYou;
}

TEST_F(QuietPolicyTest, EachRuleHoldsWhatItShouldAndNamesItself) {
    const auto on = DoNotDisturbState::on;
    // The clock stands at 12:00 unless a case moves it. Quiet hours from 11:00 to 13:00 would
    // therefore hold a sound, and those from 13:00 to 17:00 have not begun.
    const Case cases[] = {
        {"nothing quiet", [](auto&) {}, Kind::agentDone, std::nullopt},
        {"muted", [](World& t) { t.store.globalMute = true; }, Kind::machine, "muted"},
        {"timed mute", [](World& t) { TimedMute::start(t.store, t.wall.now()); }, Kind::machine,
         "muted until 13:00"},
        {"timed mute over",
         [](World& t) {
             TimedMute::start(t.store, t.wall.now());
             // The mute began at 12:00 and ends at 13:00. At exactly 13:00 it no longer holds, so
             // the end is not part of the mute.
             t.wall.setLocal(13, 0);
         },
         Kind::machine, std::nullopt},
        {"timed mute stored far ahead counts as an hour from now",
         [](World& t) {
             TimedMute::start(t.store, t.wall.now());
             // Moves the end from 13:00 to 18:00. The reason still says 13:00, so a stored end
             // beyond an hour from now is cut to that hour.
             t.store.mutedUntil = t.store.mutedUntil() + 5 * 3600;
         },
         Kind::machine, "muted until 13:00"},
        {"quiet hours across midnight, before midnight",
         [](World& t) {
             quietHours(t.store, 22 * 60, 7 * 60);
             // 23:30 is after the start and the end of 07:00 falls on the next day, so a plain
             // test for from <= now < to would miss it.
             t.wall.setLocal(23, 30);
         },
         Kind::machine, "quiet hours until 07:00"},
        {"quiet hours across midnight, after midnight",
         [](World& t) {
             quietHours(t.store, 22 * 60, 7 * 60);
             // The last minute before the end, on the other side of midnight from the start.
             t.wall.setLocal(6, 59);
         },
         Kind::agentDone, "quiet hours until 07:00"},
        {"quiet hours begin on their minute",
         [](World& t) {
             quietHours(t.store, 12 * 60, 13 * 60);
             // Exactly the start, which counts as inside.
             t.wall.setLocal(12, 0);
         },
         Kind::machine, "quiet hours until 13:00"},
        {"quiet hours end on their minute",
         [](World& t) {
             quietHours(t.store, 22 * 60, 7 * 60);
             // Exactly the end, which counts as outside, so two windows that meet would not
             // overlap.
             t.wall.setLocal(7, 0);
         },
         Kind::machine, std::nullopt},
        {"quiet hours in the day, outside", [](World& t) { quietHours(t.store, 13 * 60, 17 * 60); },
         Kind::machine, std::nullopt},
        {"quiet hours off",
         [](World& t) {
             quietHours(t.store, 11 * 60, 13 * 60);
             // The window covers 12:00, so this switch is the one thing that lets the sound play.
             t.store.quietHoursEnabled = false;
         },
         Kind::machine, std::nullopt},
        {"quiet hours from and to alike span the day",
         [](World& t) { quietHours(t.store, 9 * 60, 9 * 60); }, Kind::machine,
         "quiet hours until 09:00"},
        {"quiet hours stored out of range are brought into the day",
         [](World& t) { quietHours(t.store, 11 * 60 + 1440, -(23 * 60)); }, Kind::machine,
         "quiet hours until 01:00"},
        {"quiet hours let needs-you through",
         [](World& t) { quietHours(t.store, 11 * 60, 13 * 60, true); }, Kind::agentNeedsYou,
         std::nullopt},
        {"quiet hours' exception is for needs-you only",
         [](World& t) { quietHours(t.store, 11 * 60, 13 * 60, true); }, Kind::agentDone,
         "quiet hours until 13:00"},
        {"quiet hours hold needs-you without the exception",
         [](World& t) { quietHours(t.store, 11 * 60, 13 * 60); }, Kind::agentNeedsYou,
         "quiet hours until 13:00"},
        {"Do Not Disturb", [on](World& t) { t.doNotDisturb.set(on); }, Kind::machine,
         "Do Not Disturb"},
        {"Do Not Disturb not honoured",
         [on](World& t) {
             t.doNotDisturb.set(on);
             // Honouring Do Not Disturb must be turned off here, because the plain case above is
             // held without setting anything in the store.
             t.store.quietInDoNotDisturb = false;
         },
         Kind::machine, std::nullopt},
        {"Do Not Disturb unreadable plays",
         [](World& t) { t.doNotDisturb.set(DoNotDisturbState::unknown); }, Kind::machine,
         std::nullopt},
        {"Do Not Disturb lets needs-you through",
         [on](World& t) {
             t.doNotDisturb.set(on);
             t.store.doNotDisturbExceptNeedsYou = true;
         },
         Kind::agentNeedsYou, std::nullopt},
        {"Do Not Disturb's exception is not for the machine",
         [on](World& t) {
             t.doNotDisturb.set(on);
             t.store.doNotDisturbExceptNeedsYou = true;
         },
         Kind::machine, "Do Not Disturb"},
        {"Do Not Disturb holds needs-you without the exception",
         [on](World& t) { t.doNotDisturb.set(on); }, Kind::agentNeedsYou, "Do Not Disturb"},
        {"the agent's terminal in front",
         [](World& t) {
             t.store.quietWhileAgentInFront = true;
             // The rule needs both this answer and the setting above; later cases take away one or
             // the other and the sound plays.
             t.focus.front[agentPid] = InFront::yes;
         },
         Kind::agentDone, "the agent's terminal is in front"},
        {"the agent's terminal in front, needs you too",
         [](World& t) {
             t.store.quietWhileAgentInFront = true;
             // Unlike quiet hours and Do Not Disturb, this rule also holds a sound that needs the
             // user, who already has the terminal in view.
             t.focus.front[agentPid] = InFront::yes;
         },
         Kind::agentNeedsYou, "the agent's terminal is in front"},
        {"the agent's terminal behind",
         [](World& t) {
             t.store.quietWhileAgentInFront = true;
             t.focus.front[agentPid] = InFront::no;
         },
         Kind::agentDone, std::nullopt},
        {"focus that cannot be known plays",
         [](World& t) { t.store.quietWhileAgentInFront = true; }, Kind::agentDone, std::nullopt},
        {"a machine trigger is not held by the focus",
         [](World& t) {
             t.store.quietWhileAgentInFront = true;
             t.focus.front[agentPid] = InFront::yes;
         },
         Kind::machine, std::nullopt},
        {"the focus rule off", [](World& t) { t.focus.front[agentPid] = InFront::yes; },
         Kind::agentDone, std::nullopt},
        {"the first rule that holds names it",
         [on](World& t) {
             t.doNotDisturb.set(on);
             t.store.globalMute = true;
             // Three rules would hold this sound. The answer is the mute's, because the rules are
             // asked in order and the first reason is returned.
             quietHours(t.store, 11 * 60, 13 * 60);
         },
         Kind::machine, "muted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        // Makes weigh build a policy on the new store. The clock, Do Not Disturb and the focus
        // live through all the cases, so they are set back by hand before the next one is
        // arranged.
        policy_.reset();
        wall.setLocal(12, 0);
        doNotDisturb.set(DoNotDisturbState::off);
        focus.front.clear();
        World world{*store, wall, doNotDisturb, focus};
        c.arrange(world);
        SoundOrigin origin{c.kind, {}};
        // Machine sounds go without a process, as no agent stands behind them.
        if (c.kind != Kind::machine) origin.context.agentPid = agentPid;
        EXPECT_EQ(weigh(origin), c.held);
    }
}

TEST_F(QuietPolicyTest, TheFocusIsAskedOnlyForAnAgentWithAProcessWhileTheRuleIsOn) {
    // This agent has a process but the rule is still off, so the focus must not be asked.
    weigh(agent(Kind::agentDone));
    store->quietWhileAgentInFront = true;
    // From here the rule is on, and what spares the focus a query is the missing process.
    weigh(agent(Kind::machine, std::nullopt));
    weigh(agent(Kind::agentNeedsYou, std::nullopt));  // a remote host's event
    EXPECT_TRUE(focus.asked.empty());
    weigh(agent(Kind::agentNeedsYou));
    auto withForebears = agent(Kind::agentDone);
    withForebears.context.agentAncestors = {41, 1};
    weigh(withForebears);
    EXPECT_EQ(focus.asked, (std::vector<std::vector<int>>{{agentPid}, {agentPid, 41, 1}}))
        << "the process first, then its forebears as the tool told them";
}

// The limit itself is free: with a cooldown of 3 s, a play 2.9 s ago holds the sound and one 3.0 s
// ago does not.
TEST_F(QuietPolicyTest, CooldownHoldsUntilItHasPassed) {
    store->cooldownSeconds = 3.0;
    const SoundOrigin machine;
    const auto now = queue.now();
    EXPECT_EQ(weigh(machine, now - seconds(2.9)), "within the cooldown");
    EXPECT_EQ(weigh(machine, now - seconds(3.0)), std::nullopt);
    EXPECT_EQ(weigh(machine, std::nullopt), std::nullopt);
}

// Shows that a rule can be added by naming the one it goes before, and that it then takes part in
// the order like the others: it can hold, let a sound pass on, or be cut off by an earlier rule.
TEST_F(QuietPolicyTest, ARuleOfAnotherKindSlotsInByName) {
    EXPECT_EQ(policy().ruleNames(),
              (std::vector<std::string_view>{"mute", "timed mute", "quiet hours", "Do Not Disturb",
                                             "agent in front", "cooldown"}));
    int weighed = 0;
    policy().insertBefore(QuietPolicy::cooldown,
                          {"turn", [&](const SoundAsk& ask) -> std::optional<std::string> {
                               ++weighed;
                               if (ask.origin.needsYou()) return std::nullopt;
                               return "another session has the turn";
                           }});
    // Index 5 was the cooldown's place in the list above; the new rule takes it and the cooldown
    // moves down.
    EXPECT_EQ(policy().ruleNames()[5], "turn");
    EXPECT_EQ(weigh(agent(Kind::agentDone)), "another session has the turn");
    EXPECT_EQ(weigh(agent(Kind::agentNeedsYou)), std::nullopt);
    store->globalMute = true;
    // The mute comes first and ends the asking, so the count stays at the two earlier calls.
    EXPECT_EQ(weigh(agent(Kind::agentDone)), "muted");
    EXPECT_EQ(weighed, 2) << "a rule after one that holds is not asked";
}

TEST_F(QuietPolicyTest, QuietReasonIsWhatHoldsEveryMachineSound) {
    EXPECT_EQ(policy().quietReason(queue.now()), std::nullopt);
    store->quietWhileAgentInFront = true;
    focus.front[agentPid] = InFront::yes;
    EXPECT_EQ(policy().quietReason(queue.now()), std::nullopt) << "only agents are held";
    doNotDisturb.set(DoNotDisturbState::on);
    // The exception lets through some agents' sounds but no machine sound, so the reason must
    // still be given.
    store->doNotDisturbExceptNeedsYou = true;
    EXPECT_EQ(policy().quietReason(queue.now()), "Do Not Disturb");
    // The focus rule is on and a front entry exists, yet this question is not about an agent and
    // must not lead to a query.
    EXPECT_TRUE(focus.asked.empty());
}

TEST_F(QuietPolicyTest, TimesReadAsTheUserReadsThem) {
    // Set directly, so that policy() finds it and does not build one with the empty time port.
    policy_ = std::make_unique<QuietPolicy>(
        QuietPorts{*store, &wall, &doNotDisturb, &focus, [](const LocalTime& t) {
                       // Hours 0 and 12 both give 12, and minutes below ten get a zero. The mute's
                       // end at 15:05 becomes 3, then 05, then PM.
                       return std::to_string(t.hour % 12 == 0 ? 12 : t.hour % 12) + ":" +
                              (t.minute < 10 ? "0" : "") + std::to_string(t.minute) +
                              (t.hour < 12 ? " AM" : " PM");
                   }});
    wall.setLocal(14, 5);
    TimedMute::start(*store, wall.now());
    EXPECT_EQ(weigh({}), "muted until 3:05 PM");
}

// A held sound writes the debug line every held sound writes, naming the rule, and a sound
// held by a quiet rule opens no cooldown.
class QuietPlayerTest : public QuietPolicyTest {
  protected:
    void SetUp() override {
        // The store and library must exist before the player is made, and so must the store before
        // policy() is called for it.
        QuietPolicyTest::SetUp();
        file = temp.write("home/.local/share/Bellwick/CustomSounds/a.mp3", "ID3").string();
        player = std::make_unique<SoundPlayer>(
            SoundPlayerPorts{*store, *library, audio, queue, log, systemRandomIndex(), &policy()});
    }
    RecordingAudio audio;
    std::unique_ptr<SoundPlayer> player;
    std::string file;
};

TEST_F(QuietPlayerTest, AHeldSoundLogsTheRuleThatHeldIt) {
    // Long enough to tell whether a held sound counts as a play, since all four calls come at the
    // same virtual moment.
    store->cooldownSeconds = 5.0;
    doNotDisturb.set(DoNotDisturbState::on);
    player->playSingle("USB", "usb_plug", file);
    player->playShuffle("Claude", "claude_done", {file}, agent(Kind::agentDone));
    // The two sounds before this were held. Had either opened the cooldown, the next one would be
    // held too; instead it plays, and its own cooldown holds the fourth.
    store->doNotDisturbExceptNeedsYou = true;
    player->playShuffle("Claude", "claude_needs_you", {file}, agent(Kind::agentNeedsYou));
    player->playSingle("Claude", "claude_needs_you", file, agent(Kind::agentNeedsYou));
    EXPECT_EQ(log.debugLines, (std::vector<std::string>{
                                  "Bellwick: sound for USB not played: Do Not Disturb",
                                  "Bellwick: sound for Claude not played: Do Not Disturb",
                                  "Bellwick: sound for Claude: " + file,
                                  "Bellwick: sound for Claude not played: within the cooldown",
                              }));
    EXPECT_EQ(audio.plays.size(), 1u) << "only the sound that was let through";
}

}  // namespace
}  // namespace bellwick::test
