#pragma once

#include <functional>
#include <utility>

#include "settings/Setting.h"

namespace bellwick {

// A read-write view of one value in the store: a whole setting, or a field of a record in a
// list (a battery threshold's sounds). Observers hear of every write to the underlying setting.
template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
    std::function<Subscription(std::function<void()>)> subscribe;
};

template <typename T>
Binding<T> bindSetting(Setting<T>& setting) {
    return {
        [&setting] { return setting.get(); }, [&setting](T value) { setting = std::move(value); },
        [&setting](std::function<void()> observer) {
            return setting.subscribe([observer = std::move(observer)](const T&) { observer(); });
        }};
}

}  // namespace bellwick
