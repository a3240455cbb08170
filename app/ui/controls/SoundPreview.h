#pragma once

#include <string>
#include <vector>

#include "qt/UiServices.h"

class QObject;

namespace bellwick {

// What a picker's preview button plays, always at the global volume and regardless of mute and
// cooldown: one of the candidates at random, or when there are none, one of the trigger's
// default sounds that is not a removed built-in. Nothing when neither is left.
// `by` is the control that asked, so it alone shows the preview as its own (a stop button).
class SoundPreview {
  public:
    static void playOneOf(UiServices& services, const std::vector<std::string>& candidates,
                          const std::string& defaultKey, const QObject* by = nullptr);
    static void play(UiServices& services, const std::string& path, const QObject* by = nullptr);
    // Whether the preview playing now is one `by` started.
    static bool playingFor(const UiServices& services, const QObject* by);
};

}  // namespace bellwick
