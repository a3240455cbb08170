/*
 * Reads the supply directories under root_ into one Reading of battery, charger and level, and
 * reports when it differs from the last. snapshot() takes a fresh reading without touching last_,
 * while recheck() compares against it. Three triggers lead to recheck(): the udev monitor's
 * descriptor, a slow timer and, for a while after a charger edge, a quick timer.
 * startNotifications() prepares the first two and stopNotifications() drops all three.
 */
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

}  // namespace

SysfsPowerSources::SysfsPowerSources(MainQueue& queue, Log& log, std::filesystem::path root)
    : queue_(queue), log_(log), root_(std::move(root)) {}

SysfsPowerSources::~SysfsPowerSources() { stopNotifications(); }

std::optional<SysfsPowerSources::Reading> SysfsPowerSources::read() const {
    std::error_code error;
    std::filesystem::directory_iterator it(root_, error);
    if (error) return std::nullopt;
    std::vector<std::filesystem::path> supplies;
    for (const auto& entry : it) supplies.push_back(entry.path());
    // BAT0 before BAT1: with two internal batteries the first one speaks for the machine.
    std::sort(supplies.begin(), supplies.end());

    Reading reading;
    bool haveCharger = false;
    std::string batteryStatus;
    for (const auto& dir : supplies) {
        auto type = attribute(dir, "type");
        if (type == "Mains" || type == "USB") {
            // Set even for a charger that is offline, so a "Full" battery beside one with online 0
            // still counts as on battery.
            haveCharger = true;
            if (attribute(dir, "online") == "1") reading.onAc = true;
        } else if (type == "Battery" && !reading.hasBattery) {
            // Mice, keyboards and headsets report their batteries with scope Device.
            if (attribute(dir, "scope") == "Device") continue;
            if (attribute(dir, "present") == "0") continue;
            reading.hasBattery = true;
            reading.capacity = number(attribute(dir, "capacity")).value_or(100);
            batteryStatus = attribute(dir, "status");
        }
    }
    // Some machines expose no charger at all; the battery's status is all there is then.
    if (!haveCharger && reading.hasBattery)
        reading.onAc = batteryStatus == "Charging" || batteryStatus == "Full" ||
                       batteryStatus == "Not charging";
    // Without a battery the charger is ignored, so plugging one in does not count as a change.
    if (!reading.hasBattery) reading.onAc = false, reading.capacity = 0;
    return reading;
}

std::optional<std::vector<PowerSourceDescription>> SysfsPowerSources::snapshot() {
    auto reading = read();
    if (!reading) return std::nullopt;
    std::vector<PowerSourceDescription> sources;
    if (reading->hasBattery) {
        sources.push_back(
            {{"Type", std::string("InternalBattery")},
             {"Power Source State", std::string(reading->onAc ? "AC Power" : "Battery Power")},
             {"Current Capacity", reading->capacity}});
    }
    return sources;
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
    last_ = read();
    if (!last_) log_.write("Bellwick: power sources unreadable at " + root_.string());
    // Undrained events would leave the descriptor readable and wake this again.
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
    auto now = read();
    if (now == last_) return;
    // Going to or from an unreadable state is a change but no edge.
    bool chargerEdge = now && last_ && now->onAc != last_->onAc;
    last_ = now;
    if (chargerEdge) {
        quickLeft_ = quickRereads;
        quickTimer_.reset();
        quickTimer_ = queue_.repeatEvery(quickReread, [this] {
            // Counts from 5 down to 0, so the fifth tick is the last. Cancelling comes before
            // recheck(), which may find a new edge and start a timer that must live on.
            if (--quickLeft_ <= 0) quickTimer_.cancel();
            recheck();
        });
    }
    // A copy, since the listener may call stopNotifications() and clear onChange_.
    auto callback = onChange_;
    if (callback) callback(PowerChange::changed);
}

}  // namespace bellwick
