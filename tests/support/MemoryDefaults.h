#pragma once

#include <map>
#include <string>

#include "platform/Defaults.h"

namespace bellwick::test {

// User defaults held in memory; counts its atomic updates.
class MemoryDefaults final : public Defaults {
  public:
    std::optional<DefaultsValue> value(std::string_view key) const override {
        auto it = values.find(std::string(key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void update(const std::vector<std::pair<std::string, DefaultsValue>>& set,
                const std::vector<std::string>& removals) override {
        for (auto& [k, v] : set) values[k] = v;
        for (auto& k : removals) values.erase(k);
        ++updates;
    }
    std::error_code lastWriteError() const override { return writeError; }

    std::map<std::string, DefaultsValue> values;
    int updates = 0;
    // What every update fails with from now on; its values stay in effect all the same.
    std::error_code writeError;
};

}  // namespace bellwick::test
