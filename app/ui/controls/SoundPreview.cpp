#include "ui/controls/SoundPreview.h"

#include <algorithm>
#include <random>

#include "settings/SettingsStore.h"
#include "sounds/PreviewPlayer.h"
#include "sounds/SoundLibrary.h"

namespace bellwick {
namespace {

const std::string* pickAtRandom(const std::vector<std::string>& from) {
    if (from.empty()) return nullptr;
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, from.size() - 1);
    return &from[pick(generator)];
}

}  // namespace

void SoundPreview::play(UiServices& services, const std::string& path) {
    const double volume = std::clamp(services.store.globalVolume.get(), 0.0, 1.0);
    services.preview.play(path, float(volume));
}

void SoundPreview::playOneOf(UiServices& services, const std::vector<std::string>& candidates,
                             const std::string& defaultKey) {
    std::vector<std::string> usable;
    for (const auto& c : candidates)
        if (!c.empty()) usable.push_back(c);
    if (usable.empty()) {
        for (auto& path :
             defaultSoundPaths(services.store.files(), services.store.resources(), defaultKey))
            if (!services.library.isRemovedBuiltIn(path)) usable.push_back(std::move(path));
    }
    if (const auto* chosen = pickAtRandom(usable)) play(services, *chosen);
}

}  // namespace bellwick
