#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bellwick {

// A decoded sound: interleaved signed 16-bit stereo at 48 kHz.
struct AudioClip {
    static constexpr int rate = 48000;
    static constexpr int channels = 2;

    std::vector<std::int16_t> samples;

    std::size_t bytes() const { return samples.size() * sizeof(std::int16_t); }
    std::size_t frames() const { return samples.size() / channels; }
};

}  // namespace bellwick
