/*
 * Keeps clips in a list ordered by last use, with a hash map from key to list node and a running
 * byte total. A put goes in at the front, then unpinned clips are dropped from the back until the
 * total fits. One mutex guards all of that.
 */
#include "platform/linux/audio/ClipCache.h"

namespace bellwick {

std::shared_ptr<const AudioClip> ClipCache::get(const std::string& key) {
    MutexLock lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing relinks the node without copying it, so the iterator held in index_ stays valid.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
}

bool ClipCache::contains(const std::string& key) const {
    MutexLock lock(mutex_);
    return index_.count(key) > 0;
}

void ClipCache::eraseLocked(std::list<Entry>::iterator it) {
    bytes_ -= it->second->bytes();
    // The key lives in the list node, so the map entry goes first.
    index_.erase(it->first);
    order_.erase(it);
}

bool ClipCache::put(const std::string& key, std::shared_ptr<const AudioClip> clip) {
    if (!clip || clip->bytes() > bound_) return false;
    MutexLock lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) eraseLocked(it->second);
    bytes_ += clip->bytes();
    order_.emplace_front(key, std::move(clip));
    index_[key] = order_.begin();
    // Oldest unpinned first; the new clip itself last.
    for (auto it = std::prev(order_.end()); bytes_ > bound_ && it != order_.begin();) {
        // Taken before the erase, which invalidates `it`.
        auto older = std::prev(it);
        if (!pinned_.count(it->first)) eraseLocked(it);
        it = older;
    }
    if (bytes_ <= bound_) return true;
    eraseLocked(order_.begin());
    return false;
}

void ClipCache::pin(std::set<std::string> keys) {
    MutexLock lock(mutex_);
    pinned_ = std::move(keys);
}

std::size_t ClipCache::bytes() const {
    MutexLock lock(mutex_);
    return bytes_;
}

std::size_t ClipCache::size() const {
    MutexLock lock(mutex_);
    return order_.size();
}

}  // namespace bellwick
