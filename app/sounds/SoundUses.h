#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "settings/SettingsStore.h"

namespace bellwick {

// Where the triggers' lists name one sound, so that taking back its removal puts it back in
// the places it had, without undoing choices made since.
class SoundUses {
  public:
    static SoundUses of(const SettingsStore& store, const std::string& path);

    // Back at its old places: in a shuffle list at its old position (or the end), in a one-sound
    // trigger only while that still has nothing chosen. A list that names it already is left.
    void restore(SettingsStore& store, const std::string& path) const;
    bool empty() const { return lists_.empty() && thresholds_.empty(); }

  private:
    struct InList {
        Setting<PathList> SettingsStore::*paths;
        Setting<SoundSelectionMode> SettingsStore::*mode;
        std::vector<std::size_t> positions;
    };
    struct InThreshold {
        Uuid id;
        std::vector<std::size_t> positions;
    };

    std::vector<InList> lists_;
    std::vector<InThreshold> thresholds_;
};

}  // namespace bellwick
