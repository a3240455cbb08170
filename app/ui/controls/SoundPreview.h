#pragma once

#include <string>
#include <vector>

#include "qt/UiServices.h"

namespace bellwick {

// What a picker's preview button plays, always at the global volume and regardless of mute and
// cooldown: one of the candidates at random, or when there are none, one of the trigger's
// default sounds that is not a removed built-in. Nothing when neither is left.
class SoundPreview {
  public:
    static void playOneOf(UiServices& services, const std::vector<std::string>& candidates,
                          const std::string& defaultKey);
    static void play(UiServices& services, const std::string& path);
};

}  // namespace bellwick
