#pragma once

#include <memory>
#include <string_view>

#include "platform/linux/audio/AudioClip.h"

namespace bellwick {

// Speaks a short line with flite's US English voice, as a clip like a decoded one, at the
// loudness of the built-in sounds and without silence before or after. The engine and its voice
// are loaded on the first line, so that a helper that only decodes maps none of it. None when
// flite is not installed or says nothing. For the decoding helper: one thread.
std::shared_ptr<const AudioClip> speakLine(std::string_view text);

}  // namespace bellwick
