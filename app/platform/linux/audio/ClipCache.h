#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/linux/audio/AudioClip.h"
#include "platform/linux/threads/Mutex.h"

namespace bellwick {

// Decoded clips, least recently used first out, within a fixed byte bound. Pinned keys (the
// clips prepared ahead) are never evicted; a clip that does not fit beside them is not kept.
// Safe from any thread.
class ClipCache {
  public:
    explicit ClipCache(std::size_t boundBytes) : bound_(boundBytes) {}

    std::shared_ptr<const AudioClip> get(const std::string& key);
    // False when the clip was not kept.
    bool put(const std::string& key, std::shared_ptr<const AudioClip> clip);
    bool contains(const std::string& key) const;
    // Replaces the pinned keys; those not cached yet are pinned once they are put.
    void pin(std::set<std::string> keys);

    std::size_t bytes() const;
    std::size_t size() const;
    std::size_t bound() const { return bound_; }

  private:
    using Entry = std::pair<std::string, std::shared_ptr<const AudioClip>>;
    void eraseLocked(std::list<Entry>::iterator it) BW_REQUIRES(mutex_);

    const std::size_t bound_;
    mutable Mutex mutex_;
    std::list<Entry> order_ BW_GUARDED_BY(mutex_);  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_ BW_GUARDED_BY(mutex_);
    std::set<std::string> pinned_ BW_GUARDED_BY(mutex_);
    std::size_t bytes_ BW_GUARDED_BY(mutex_) = 0;
};

}  // namespace bellwick
