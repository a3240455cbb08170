#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Setting.h"
#include "settings/SoundRelocation.h"
#include "sounds/SoundChoices.h"

namespace bellwick {

class SettingsStore;
class SoundLibrary;

// The lists the player draws from, kept ready between requests: each trigger list of the
// store, and the default sounds of each key without the built-ins the user hid. A list is made
// again on its first use after the store wrote it or the library changed, so a request costs
// the same whatever the length of its list. Main thread only.
class ReadySounds {
  public:
    ReadySounds(SettingsStore& store, SoundLibrary& library);
    ReadySounds(const ReadySounds&) = delete;
    ReadySounds& operator=(const ReadySounds&) = delete;

    // The ready list when `paths` is one of the store's lists of the key (that very list, or
    // one equal to it), otherwise one made for `paths`. Valid while `paths` stays unchanged.
    SoundChoices forList(std::string_view defaultKey, const std::vector<std::string>& paths);
    // The key's default sounds.
    SoundChoices defaults(std::string_view defaultKey);

  private:
    struct Ready {
        const std::vector<std::string>* paths = nullptr;
        std::optional<SoundChoices> choices;  // none: to be made at its next use
    };
    void forgetLists();
    const SoundChoices& made(Ready& ready);

    SettingsStore& store_;
    SoundLibrary& library_;
    SoundRelocation relocation_;
    std::vector<Ready> rows_;  // by row of the trigger table
    std::vector<Ready> thresholds_;
    bool thresholdsKnown_ = false;
    std::map<std::string, std::vector<std::string>, std::less<>> defaults_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace bellwick
