/*
 * Turns a removal into an offer that can be taken back for a while. A removal first records where
 * the sound is used, then goes through the library and becomes the pending offer with a timer.
 * Undo, expiry, a newer removal or destruction ends that offer, and a custom file set aside is
 * discarded when its offer ends without an undo.
 */
#include "sounds/SoundUndo.h"

#include "settings/SettingsStore.h"
#include "sounds/SoundLibrary.h"

namespace bellwick {

SoundUndo::SoundUndo(SoundLibrary& library, SettingsStore& store, MainQueue& queue)
    : library_(library), store_(store), queue_(queue) {}

SoundUndo::~SoundUndo() {
    // The timer's callback uses this object, so it must not fire after destruction.
    expiry_.cancel();
    if (pending_ && pending_->kept) library_.discardSetAside(*pending_->kept);
}

Subscription SoundUndo::subscribe(std::function<void()> observer) {
    return observers_.add([observer = std::move(observer)] { observer(); });
}

void SoundUndo::removeBuiltIn(std::string_view category, const std::filesystem::path& url) {
    Removal removal{url, std::string(category), std::nullopt, SoundUses::of(store_, url.string())};
    library_.removeBuiltInSound(category, url);
    offer(std::move(removal));
}

void SoundUndo::deleteCustom(const std::filesystem::path& sound) {
    Removal removal{sound, {}, std::nullopt, SoundUses::of(store_, sound.string())};
    removal.kept = library_.setAsideCustomSound(sound);
    // A file that could not be kept is gone: there is nothing to take back.
    if (!removal.kept) {
        // An earlier offer ends here too, since its removal is no longer the latest.
        finish();
        return;
    }
    offer(std::move(removal));
}

std::optional<std::filesystem::path> SoundUndo::offered() const {
    if (!pending_) return std::nullopt;
    return pending_->sound;
}

std::string SoundUndo::offeredCategory() const { return pending_ ? pending_->category : ""; }

void SoundUndo::offer(Removal removal) {
    if (pending_ && pending_->kept) library_.discardSetAside(*pending_->kept);
    pending_ = std::move(removal);
    startClock();
    observers_.notify();
}

void SoundUndo::startClock() {
    expiry_.cancel();
    if (held_ || !pending_) return;
    expiry_ = queue_.postAfter(offerTime, [this] { close(); });
}

// Release restarts the whole wait: held at 7 seconds and released at 20, the offer ends at 30. An
// offer made while held gets no timer until release.
void SoundUndo::hold(bool held) {
    if (held == held_) return;
    held_ = held;
    startClock();
}

std::optional<std::filesystem::path> SoundUndo::undo() {
    if (!pending_) return std::nullopt;
    // Moved out and cleared before the library and store calls, so anything they trigger already
    // finds no offer.
    Removal removal = std::move(*pending_);
    pending_.reset();
    expiry_.cancel();
    std::optional<std::filesystem::path> restored = removal.sound;
    if (removal.kept)
        restored = library_.restoreCustomSound(*removal.kept, removal.sound);
    else
        library_.restoreBuiltInSound(removal.category, removal.sound);
    // The lists get the path the library reports, which may differ from the old one; with none,
    // they stay as they are.
    if (restored) removal.uses.restore(store_, restored->string());
    observers_.notify();
    return restored;
}

void SoundUndo::close() {
    if (!pending_) return;
    finish();
}

void SoundUndo::finish() {
    expiry_.cancel();
    const bool had = pending_.has_value();
    if (pending_ && pending_->kept) library_.discardSetAside(*pending_->kept);
    pending_.reset();
    if (had) observers_.notify();
}

}  // namespace bellwick
