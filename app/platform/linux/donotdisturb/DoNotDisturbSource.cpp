/*
 * Keeps the last state with its reason and calls the watchers when either changes, or when the
 * first reading merely confirms the initial values.
 */
#include "platform/linux/donotdisturb/DoNotDisturbSource.h"

namespace bellwick {

struct DoNotDisturbSource::Watch final : Cancellable {
    std::function<void()> task;
    bool cancelled = false;
    void cancel() override { cancelled = true; }
};

TaskHandle DoNotDisturbSource::watch(std::function<void()> onChange) {
    std::erase_if(watches_, [](const auto& w) { return w->cancelled; });
    auto w = std::make_shared<Watch>();
    w->task = std::move(onChange);
    watches_.push_back(w);
    return TaskHandle(w);
}

void DoNotDisturbSource::set(DoNotDisturbState state, std::string unreadable) {
    const bool first = !settled_;
    settled_ = true;
    const bool changed = state != state_ || unreadable != unreadable_;
    state_ = state;
    unreadable_ = std::move(unreadable);
    if (!changed && !first) return;
    // Runs over a copy because a task may call watch(), which changes watches_. The flag is
    // checked just before each call, so a watch cancelled by an earlier task is skipped.
    for (const auto& w : std::vector(watches_))
        if (!w->cancelled) w->task();
}

}  // namespace bellwick
