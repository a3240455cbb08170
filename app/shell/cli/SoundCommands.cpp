/*
 * Turns the words of play, mute and unmute into a sound key or a mute flag and passes it to the
 * running app. Playing needs the app; muting falls back to the stored settings when it is not
 * running. Both mute commands share setMuted(), and a reason returned by the app becomes the
 * command's failure.
 */
#include "shell/cli/SoundCommands.h"

#include "settings/SoundByKey.h"
#include "settings/TriggerTable.h"
#include "shell/cli/CommandOutput.h"

namespace bellwick {
namespace {

// The store's key of "Mute All Sounds".
constexpr std::string_view globalMuteKey = "globalMute";

// An agent's trigger is recognized by its default sound key, which its event and its row share.
bool isAgentTrigger(const TriggerRow& row) {
    for (const auto& agent : agentTable())
        for (const auto& event : agent.events)
            if (event.trigger.defaultSoundKey == row.defaultSoundKey) return true;
    return false;
}

// The machine's triggers; the agents' are asked for as AGENT EVENT.
std::string triggerKeys() {
    // Each key brings its own comma, so the battery pattern can close the list even when no other
    // key is in it.
    std::string keys;
    for (const auto& row : triggerTable())
        if (!isAgentTrigger(row)) keys += std::string(row.defaultSoundKey) + ", ";
    return keys + "battery_<level>";
}

int setMuted(CommandContext& context, std::span<const std::string> arguments, bool muted) {
    if (!arguments.empty())
        return usageError(context, "unexpected argument '" + arguments[0] + "'");
    const char* done = muted ? "All sounds muted." : "Sounds unmuted.";
    // If a running app refuses, the command fails; the store is not written as a second try.
    if (context.app.isRunning()) {
        if (auto reason = context.app.setMuted(muted)) return failure(context, *reason);
        context.out << done << "\n";
        return succeeded;
    }
    context.settings().set(std::string(globalMuteKey), muted);
    context.out << done << "\n";
    return succeeded;
}

}  // namespace

int runPlayCommand(CommandContext& context, std::span<const std::string> arguments) {
    std::string key;
    // Two words are looked up as agent and event and give that event's default key; a single word
    // is taken as the key itself.
    if (arguments.size() == 2) {
        const AgentRow* agent = findAgent(agentTable(), arguments[0]);
        if (!agent) return usageError(context, "no agent named '" + arguments[0] + "'");
        const AgentEvent* event = findEvent(*agent, arguments[1]);
        if (!event)
            return usageError(context, "no event '" + arguments[1] + "' of " +
                                           std::string(agent->displayName) +
                                           " (needs_you or done)");
        key = event->trigger.defaultSoundKey;
    } else if (arguments.size() == 1) {
        key = arguments[0];
        if (!looksLikeSoundKey(key))
            return usageError(context, "no trigger named '" + key + "' (one of " + triggerKeys() +
                                           "; an agent's: play AGENT EVENT)");
    } else {
        return usageError(context, arguments.empty() ? "play takes a trigger, or an agent and "
                                                       "its event"
                                                     : "too many arguments");
    }
    // Asked after the arguments are checked, so a mistyped name is a usage error even while the
    // app is closed.
    if (!context.app.isRunning())
        return failure(context, "Bellwick is not running; start it to play sounds");
    if (auto reason = context.app.play(key)) return failure(context, *reason);
    return succeeded;
}

int runMuteCommand(CommandContext& context, std::span<const std::string> arguments) {
    return setMuted(context, arguments, true);
}

int runUnmuteCommand(CommandContext& context, std::span<const std::string> arguments) {
    return setMuted(context, arguments, false);
}

}  // namespace bellwick
