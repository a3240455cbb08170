/*
 * Chooses a sound, remembers which control asked for it and starts the player at the global
 * volume. playOneOf() settles on one path and hands it to play(), so both ways in record the
 * starter. That record is shared by the whole program, as playingFor() needs it to tell one
 * control's preview from another's.
 */
#include "ui/controls/SoundPreview.h"

#include <QPointer>
#include <algorithm>
#include <random>

#include "settings/SettingsStore.h"
#include "sounds/PreviewPlayer.h"
#include "sounds/SoundLibrary.h"

namespace bellwick {
namespace {

// Who started the preview that plays, if it is still there.
QPointer<const QObject>& starter() {
    // A QPointer becomes null when the control is deleted, so a new object at the same address is
    // not taken for the starter.
    static QPointer<const QObject> by;
    return by;
}

const std::string* pickAtRandom(const std::vector<std::string>& from) {
    if (from.empty()) return nullptr;
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are included, hence the minus one; for an empty list it would wrap around, so
    // that case has returned above.
    std::uniform_int_distribution<std::size_t> pick(0, from.size() - 1);
    return &from[pick(generator)];
}

}  // namespace

void SoundPreview::play(UiServices& services, const std::string& path, const QObject* by) {
    const double volume = std::clamp(services.store.globalVolume.get(), 0.0, 1.0);
    // Known before the player tells its observers that a preview started.
    starter() = by;
    services.preview.play(path, float(volume));
}

bool SoundPreview::playingFor(const UiServices& services, const QObject* by) {
    // Without the check for null, a null `by` would match a starter that is gone.
    return by && services.preview.isPlaying() && starter() == by;
}

void SoundPreview::playOneOf(UiServices& services, const std::vector<std::string>& candidates,
                             const std::string& defaultKey, const QObject* by) {
    std::vector<std::string> usable;
    for (const auto& c : candidates)
        if (!c.empty()) usable.push_back(c);
    if (usable.empty()) {
        for (auto& path :
             defaultSoundPaths(services.store.files(), services.store.resources(), defaultKey))
            if (!services.library.isRemovedBuiltIn(path)) usable.push_back(std::move(path));
    }
    // The pointer leads into `usable`, which lives until play() returns.
    if (const auto* chosen = pickAtRandom(usable)) play(services, *chosen, by);
}

}  // namespace bellwick
