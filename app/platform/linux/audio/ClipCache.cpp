#include "platform/linux/audio/ClipCache.h"

namespace bellwick {

std::shared_ptr<const AudioClip> ClipCache::get(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
}

void ClipCache::put(const std::string& key, std::shared_ptr<const AudioClip> clip) {
    if (!clip || clip->bytes() > bound_) return;
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
        bytes_ -= it->second->second->bytes();
        order_.erase(it->second);
        index_.erase(it);
    }
    bytes_ += clip->bytes();
    order_.emplace_front(key, std::move(clip));
    index_[key] = order_.begin();
    while (bytes_ > bound_) {
        auto& last = order_.back();
        bytes_ -= last.second->bytes();
        index_.erase(last.first);
        order_.pop_back();
    }
}

std::size_t ClipCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t ClipCache::size() const {
    std::lock_guard lock(mutex_);
    return order_.size();
}

}  // namespace bellwick
