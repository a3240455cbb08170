/*
 * Restarts one timer at construction and on each settings change.
 */
#include "sounds/SoundsAhead.h"

#include "settings/SettingsStore.h"
#include "sounds/SoundPlayer.h"

namespace bellwick {

SoundsAhead::SoundsAhead(SettingsStore& store, SoundPlayer& player, MainQueue& mainQueue)
    : player_(player), mainQueue_(mainQueue) {
    changes_ = store.subscribeToChanges([this] { schedule(); });
    schedule();
}

SoundsAhead::~SoundsAhead() { due_.reset(); }

void SoundsAhead::schedule() {
    // A burst of changes leaves one pending task, due a full delay after the last.
    due_.reset();
    due_ = mainQueue_.postAfter(delay, [this] { player_.prepareAhead(); });
}

}  // namespace bellwick
