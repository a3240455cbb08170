#pragma once

#include <nlohmann/json.hpp>

namespace bellwick::test {

// Defaults under which only the agents make sounds, each at once and at full volume: no
// monitor plays or probes the network, no cooldown holds a sound, no announcement waits.
inline nlohmann::json agentsOnlyDefaults() {
    return {{"agentAnnouncementShown", true},
            {"cooldownSeconds", 0.0},
            {"globalVolume", 1.0},
            {"batteryEnabled", false},
            {"cpuEnabled", false},
            {"wifiEnabled", false},
            {"usbEnabled", false}};
}

}  // namespace bellwick::test
