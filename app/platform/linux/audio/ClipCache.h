#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/linux/audio/AudioClip.h"

namespace bellwick {

// Decoded clips, least recently used first out, within a fixed byte bound. A clip larger than
// the bound is not kept. Safe from any thread.
class ClipCache {
  public:
    explicit ClipCache(std::size_t boundBytes) : bound_(boundBytes) {}

    std::shared_ptr<const AudioClip> get(const std::string& key);
    void put(const std::string& key, std::shared_ptr<const AudioClip> clip);

    std::size_t bytes() const;
    std::size_t size() const;
    std::size_t bound() const { return bound_; }

  private:
    using Entry = std::pair<std::string, std::shared_ptr<const AudioClip>>;

    const std::size_t bound_;
    mutable std::mutex mutex_;
    std::list<Entry> order_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
};

}  // namespace bellwick
