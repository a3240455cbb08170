#pragma once

#include <string_view>

namespace bellwick {

class SettingsStore;
class SoundRequests;

// Asks for the sound of the trigger with this default sound key ("usb_plug", "claude_done", or
// a battery level the user keeps, "battery_20") by the play rule, as its monitor would, whether
// or not the trigger is switched on. False when no trigger has the key.
bool playSoundOfKey(SoundRequests& player, const SettingsStore& store, std::string_view key);

// Whether the key names a trigger of the table or has the form of a battery level's.
bool looksLikeSoundKey(std::string_view key);

}  // namespace bellwick
