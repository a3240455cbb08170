#include "platform/linux/power/SysfsPowerSources.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/linux/udev/UdevMonitor.h"

namespace bellwick {
namespace {

// A missing file gives an empty string, so a battery without a scope or present file passes those
// checks in read().
std::string attribute(const std::filesystem::path& dir, const char* name) {
    std::ifstream in(dir / name);
    std::string value;
    std::getline(in, value);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
    return value;
}

// The whole text must be a number: "85" gives 85, while "85%" and an empty string give nothing.
std::optional<std::int64_t> number(const std::string& text) {
    try {
        std::size_t used = 0;
        long long v = std::stoll(text, &used);
        if (used != text.size()) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

BatteryState stateOf(const std::string& status) {
    if (status == "Charging") return BatteryState::charging;
    if (status == "Discharging") return BatteryState::discharging;
    if (status == "Full") return BatteryState::full;
    if (status == "Not charging") return BatteryState::notCharging;
    return BatteryState::unknown;
}

bool onAc(const std::optional<PowerSnapshot>& snapshot) {
    return snapshot && snapshot->battery && snapshot->battery->onAc;
}

}  // namespace

SysfsPowerSources::SysfsPowerSources(MainQueue& queue, Log& log, std::filesystem::path root)
    : queue_(queue), log_(log), root_(std::move(root)) {}

SysfsPowerSources::~SysfsPowerSources() { stopNotifications(); }

std::optional<PowerSnapshot> SysfsPowerSources::snapshot() {
    std::error_code error;
    std::filesystem::directory_iterator it(root_, error);
    if (error) return std::nullopt;
    std::vector<std::filesystem::path> supplies;
    for (const auto& entry : it) supplies.push_back(entry.path());
    // BAT0 before BAT1: with two internal batteries the first one speaks for the machine.
    std::sort(supplies.begin(), supplies.end());

    PowerReading battery;
    bool haveBattery = false;
    bool haveCharger = false;
    bool chargerOnline = false;
    for (const auto& dir : supplies) {
        auto type = attribute(dir, "type");
        if (type == "Mains" || type == "USB") {
            haveCharger = true;
            if (attribute(dir, "online") == "1") chargerOnline = true;
        } else if (type == "Battery" && !haveBattery) {
            // Mice, keyboards and headsets report their batteries with scope Device.
            if (attribute(dir, "scope") == "Device") continue;
            if (attribute(dir, "present") == "0") continue;
            haveBattery = true;
            battery.percent = number(attribute(dir, "capacity")).value_or(100);
            battery.state = stateOf(attribute(dir, "status"));
        }
    }
    PowerSnapshot snapshot;
    if (!haveBattery) return snapshot;
    // Some machines expose no charger at all; the battery's status is all there is then.
    battery.onAc = haveCharger ? chargerOnline
                               : battery.state == BatteryState::charging ||
                                     battery.state == BatteryState::full ||
                                     battery.state == BatteryState::notCharging;
    snapshot.battery = battery;
    return snapshot;
}

bool SysfsPowerSources::startNotifications(std::function<void(PowerChange)> onChange) {
    if (onChange_) return true;
    monitor_ = UdevMonitor::open("power_supply", nullptr);
    if (!monitor_) {
        log_.write("Bellwick: power sources cannot be watched (no udev monitor)");
        stopNotifications();
        return false;
    }
    onChange_ = std::move(onChange);
    last_ = snapshot();
    if (!last_) log_.write("Bellwick: power sources unreadable at " + root_.string());
    watch_ = queue_.watchReadable(monitor_->fd(), [this] {
        // Which supply changed does not matter: the whole reading is taken afresh.
        monitor_->drain([](std::string_view) {});
        recheck();
    });
    slowTimer_ = queue_.repeatEvery(slowReread, [this] { recheck(); });
    return true;
}

void SysfsPowerSources::stopNotifications() {
    // The watch goes before the monitor whose descriptor it uses.
    watch_.reset();
    slowTimer_.reset();
    quickTimer_.reset();
    quickLeft_ = 0;
    monitor_.reset();
    onChange_ = nullptr;
}

void SysfsPowerSources::recheck() {
    auto now = snapshot();
    if (now == last_) return;
    bool chargerEdge = now && last_ && onAc(now) != onAc(last_);
    last_ = now;
    if (chargerEdge) {
        quickLeft_ = quickRereads;
        quickTimer_.reset();
        quickTimer_ = queue_.repeatEvery(quickReread, [this] {
            if (--quickLeft_ <= 0) quickTimer_.cancel();
            recheck();
        });
    }
    auto callback = onChange_;
    if (callback) callback(PowerChange::changed);
}

}  // namespace bellwick
