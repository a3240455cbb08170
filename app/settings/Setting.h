/*
 * Stores values that can be observed. A write goes through set, which replaces the value, passes
 * it to the observers and then runs two hooks supplied by the owner, while load replaces it
 * silently. An observation lasts as long as the Subscription returned for it, so a caller that
 * discards that object stops observing at once. Nothing here locks, so access from several threads
 * has to be serialised outside.
 */
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace bellwick {

// Ends an observation when destroyed or reset.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset() {
        // The exchange empties cancel_ before the call, so a second reset, or one made from inside
        // the cancel function, finds nothing to run.
        if (cancel_) std::exchange(cancel_, {})();
    }

  private:
    std::function<void()> cancel_;
};

// A list of observers that tolerates observers leaving while it notifies.
template <typename... Args>
class ObserverList {
  public:
    using Observer = std::function<void(const Args&...)>;

    Subscription add(Observer observer) {
        auto id = nextId_++;
        entries_->push_back({id, std::make_shared<Observer>(std::move(observer))});
        // The weak reference lets a Subscription outlive its list: once the list is gone, lock
        // gives null and cancelling does nothing.
        std::weak_ptr<std::vector<Entry>> weak = entries_;
        return Subscription([weak, id] {
            if (auto entries = weak.lock())
                std::erase_if(*entries, [id](auto& e) { return e.id == id; });
        });
    }

    void notify(const Args&... args) const {
        // Iterating over a copy keeps the loop valid when an observer adds or removes entries. One
        // removed midway is still called in this round; one added waits for the next.
        auto snapshot = *entries_;
        for (auto& e : snapshot) (*e.observer)(args...);
    }

  private:
    struct Entry {
        unsigned long id;
        std::shared_ptr<Observer> observer;
    };
    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
    unsigned long nextId_ = 1;
};

// One observable setting. Writing stores the value, tells observers, then runs the change action.
template <typename T>
class Setting {
  public:
    Setting(std::string_view key, T initial) : key_(key), value_(std::move(initial)) {}
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    std::string_view key() const { return key_; }
    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    void set(T value) {
        // Stored first, so a callback that calls get sees the new value. There is no comparison:
        // writing an equal value notifies and runs both hooks too.
        value_ = std::move(value);
        observers_.notify(value_);
        if (afterWrite_) afterWrite_();
        if (changeAction_) changeAction_();
    }
    Setting& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    // Observers see the new value after every write.
    Subscription subscribe(std::function<void(const T&)> observer) {
        return observers_.add(std::move(observer));
    }

    // For the owner: a value taken without telling anyone, and the actions of a write.
    void load(T value) { value_ = std::move(value); }
    void setChangeAction(std::function<void()> action) { changeAction_ = std::move(action); }
    void setAfterWrite(std::function<void()> hook) { afterWrite_ = std::move(hook); }

  private:
    // A view, not a copy: the characters must outlive the setting, as string literals do.
    std::string_view key_;
    T value_;
    ObserverList<T> observers_;
    std::function<void()> afterWrite_;
    std::function<void()> changeAction_;
};

}  // namespace bellwick
