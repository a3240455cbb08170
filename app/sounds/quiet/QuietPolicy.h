#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DoNotDisturb.h"
#include "platform/TerminalFocus.h"
#include "platform/WallClock.h"
#include "sounds/quiet/HoldRule.h"

namespace bellwick {

class SettingsStore;

// A time of day as the user reads it: "14:05".
using TimeText = std::function<std::string(const LocalTime&)>;

// What the rules know of the desktop. A rule whose port is missing holds nothing.
struct QuietPorts {
    const SettingsStore& store;
    const WallClock* wallClock = nullptr;        // the timed mute and quiet hours
    const DoNotDisturb* doNotDisturb = nullptr;  // the desktop's Do Not Disturb
    TerminalFocus* focus = nullptr;              // the agent's terminal in front
    TimeText timeText = {};                      // empty: 24-hour "14:05"
};

// The rules that decide whether a trigger's sound plays, weighed in order; the first that
// holds the sound names why. Main thread only.
class QuietPolicy {
  public:
    explicit QuietPolicy(QuietPorts ports);
    // The rules hold on to the policy.
    QuietPolicy(const QuietPolicy&) = delete;
    QuietPolicy& operator=(const QuietPolicy&) = delete;

    // Mute, timed mute, quiet hours, Do Not Disturb, the agent's terminal in front, cooldown.
    static constexpr std::string_view mute = "mute";
    static constexpr std::string_view timedMute = "timed mute";
    static constexpr std::string_view quietHours = "quiet hours";
    static constexpr std::string_view doNotDisturb = "Do Not Disturb";
    static constexpr std::string_view agentInFront = "agent in front";
    static constexpr std::string_view cooldown = "cooldown";

    // Why the sound is held, or none when it plays.
    std::optional<std::string> holdReason(const SoundAsk& ask) const;
    // Why every sound of a machine trigger is held now ("Do Not Disturb"), or none.
    std::optional<std::string> quietReason(TimePoint now) const;

    // Puts a rule in place before the named one (at the end when no rule has that name).
    void insertBefore(std::string_view name, HoldRule rule);
    std::vector<std::string_view> ruleNames() const;

    // "14:05", as the user reads times of day.
    std::string timeText(const LocalTime& time) const;

  private:
    std::vector<HoldRule> rules_;
    TimeText timeText_;
};

}  // namespace bellwick
