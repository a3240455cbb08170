/*
 * Turns a line of text into a clip using a Flite voice loaded at run time. The first request opens
 * the voice library and looks up its functions; later ones reuse them. The synthesized mono wave
 * is resampled to the clips' rate, trimmed of silence at both ends, scaled to a common level and
 * copied to both channels. A failure on the way yields no clip rather than an error.
 */
#include "platform/linux/audio/FliteSpeaker.h"

#include <dlfcn.h>

extern "C" {
#include <flite/cst_wave.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bellwick {
namespace {

// The voice library brings libflite and its English lexicon in as its own dependencies.
constexpr const char* voiceLibrary = "libflite_cmu_us_rms.so.1";
constexpr const char* voiceRegistration = "register_cmu_us_rms";

// The built-in clips are mastered to -20 LUFS with peaks under -1.5 dBFS; speech's RMS level
// is close to its loudness.
constexpr double targetRms = 0.1;
constexpr double peakCeiling = 0.84;
// Below this a sample is silence (about -50 dBFS).
constexpr int silence = 100;

// Left incomplete: the voice is only passed around as a pointer.
struct cst_voice_struct;
using Voice = cst_voice_struct;

struct Engine {
    void* library = nullptr;
    Voice* voice = nullptr;
    cst_wave* (*toWave)(const char*, Voice*) = nullptr;
    void (*deleteWave)(cst_wave*) = nullptr;
};

// Tries once per process and remembers a failure, so a missing library is not searched for on each
// line. The library stays open because the function pointers and the voice point into it. `voice`
// is set last and so marks a complete engine. `tried` is a plain flag, so calls must not overlap.
Engine* load() {
    static Engine engine;
    static bool tried = false;
    if (tried) return engine.voice ? &engine : nullptr;
    tried = true;
    engine.library = ::dlopen(voiceLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!engine.library) return nullptr;
    auto init = reinterpret_cast<int (*)()>(::dlsym(engine.library, "flite_init"));
    auto registration =
        reinterpret_cast<Voice* (*)(const char*)>(::dlsym(engine.library, voiceRegistration));
    engine.toWave = reinterpret_cast<cst_wave* (*)(const char*, Voice*)>(
        ::dlsym(engine.library, "flite_text_to_wave"));
    engine.deleteWave =
        reinterpret_cast<void (*)(cst_wave*)>(::dlsym(engine.library, "delete_wave"));
    if (!init || !registration || !engine.toWave || !engine.deleteWave) return nullptr;
    init();
    engine.voice = registration(nullptr);
    return engine.voice ? &engine : nullptr;
}

struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Mono at the voice's rate to mono at the clips' rate.
std::vector<std::int16_t> resampled(const short* samples, int count, int rate) {
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_S16, AudioClip::rate, &mono,
                            AV_SAMPLE_FMT_S16, rate, 0, nullptr) < 0)
        return {};
    std::unique_ptr<SwrContext, SwrFreer> swr(raw);
    if (swr_init(swr.get()) < 0) return {};
    // The extra tenth of a second leaves space for what the flush below adds.
    const int room = swr_get_out_samples(swr.get(), count) + AudioClip::rate / 10;
    std::vector<std::int16_t> out(static_cast<std::size_t>(room));
    auto* target = reinterpret_cast<std::uint8_t*>(out.data());
    const auto* source = reinterpret_cast<const std::uint8_t*>(samples);
    int made = swr_convert(swr.get(), &target, room, &source, count);
    if (made < 0) return {};
    target += static_cast<std::size_t>(made) * sizeof(std::int16_t);
    // Null input drains the samples the resampler's filter still holds; without this the end of
    // the line would be lost.
    if (const int flushed = swr_convert(swr.get(), &target, room - made, nullptr, 0); flushed > 0)
        made += flushed;
    out.resize(static_cast<std::size_t>(made));
    return out;
}

// The speech between its first and last sound, at the built-in clips' level, on both channels.
std::shared_ptr<const AudioClip> leveled(const std::vector<std::int16_t>& mono) {
    auto loud = [](std::int16_t s) { return std::abs(int(s)) > silence; };
    const auto first = std::find_if(mono.begin(), mono.end(), loud);
    // The backward search stops at `first`, and base() points one past the last loud sample. For
    // 0, 500, 0, -300, 0 the range is 500, 0, -300. With no loud sample both iterators are the
    // end.
    const auto last = std::find_if(mono.rbegin(), std::make_reverse_iterator(first), loud).base();
    if (first == last) return nullptr;
    double sum = 0;
    int peak = 0;
    for (auto s = first; s != last; ++s) {
        sum += double(*s) * *s;
        peak = std::max(peak, std::abs(int(*s)));
    }
    const double rms = std::sqrt(sum / double(last - first)) / 32768.0;
    // The smaller gain wins, so peaks stay under the ceiling even if the speech ends up quieter
    // than the target. With rms 0.05 and peak 16384 the choices are 2.0 and about 1.68, and 1.68
    // is used. The range holds a loud sample, so neither divisor is zero.
    const double gain = std::min(targetRms / rms, peakCeiling * 32767.0 / peak);
    auto clip = std::make_shared<AudioClip>();
    clip->samples.reserve(static_cast<std::size_t>(last - first) * AudioClip::channels);
    for (auto s = first; s != last; ++s) {
        const auto value = static_cast<std::int16_t>(std::lround(*s * gain));
        clip->samples.insert(clip->samples.end(), AudioClip::channels, value);
    }
    return clip;
}

}  // namespace

std::shared_ptr<const AudioClip> speakLine(std::string_view text) {
    const std::string line(text);
    // c_str() would end at an embedded NUL and only part of the line would be spoken.
    if (line.empty() || line.find('\0') != std::string::npos) return nullptr;
    Engine* engine = load();
    if (!engine) return nullptr;
    cst_wave* wave = engine->toWave(line.c_str(), engine->voice);
    if (!wave) return nullptr;
    std::shared_ptr<const AudioClip> clip;
    if (wave->num_channels == 1 && wave->sample_rate > 0 && wave->num_samples > 0) {
        clip = leveled(resampled(wave->samples, wave->num_samples, wave->sample_rate));
    }
    // The clip holds its own samples by now, so the wave can go; it is freed even when its format
    // was refused.
    engine->deleteWave(wave);
    return clip;
}

}  // namespace bellwick
