#include "platform/linux/session/DBusAgentBus.h"

#include <systemd/sd-bus.h>

#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <optional>

namespace bellwick {
namespace {

// How long one turn of the event loop may read before the loop gets its turn again: short
// enough to keep the application responsive, long enough that a backlog drains in few turns
// (the observers' work per turn is then shared by many signals).
constexpr auto turnBudget = std::chrono::milliseconds(4);

struct Split {
    std::string interface;
    std::string member;
};

std::optional<Split> split(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    return Split{name.substr(0, dot), name.substr(dot + 1)};
}

sd_bus* openBus(const std::string* address) {
    sd_bus* bus = nullptr;
    if (!address) {
        if (sd_bus_open_user(&bus) < 0) return nullptr;
        return bus;
    }
    if (sd_bus_new(&bus) < 0) return nullptr;
    if (sd_bus_set_address(bus, address->c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

using Handlers = std::vector<AgentBus::Handler>;

// The a{ss} argument, when the signal has one: the first pairs, each value cut short. A body
// of any other shape carries no fields.
AgentEventFields fieldsOf(sd_bus_message* message) {
    AgentEventFields fields;
    if (!sd_bus_message_has_signature(message, "a{ss}")) return fields;
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{ss}") <= 0) return fields;
    const char* key = nullptr;
    const char* value = nullptr;
    while (fields.size() < DBusAgentBus::fieldCap &&
           sd_bus_message_read(message, "{ss}", &key, &value) > 0) {
        std::string_view text(value);
        fields.emplace_back(key, text.substr(0, DBusAgentBus::valueCap));
    }
    return fields;
}

// The namespace this process's ids are in, as /proc names it ("pid:[4026531836]").
const std::string& ownPidNamespace() {
    static const std::string name = [] {
        char space[64];
        const ssize_t length = ::readlink("/proc/self/ns/pid", space, sizeof space - 1);
        return length > 0 ? std::string(space, std::size_t(length)) : std::string();
    }();
    return name;
}

// Process ids from another namespace (an agent in a container that shares the bus) name other
// processes here: they are left out.
void dropForeignProcesses(AgentEventFields& fields) {
    auto space = std::find_if(fields.begin(), fields.end(),
                              [](const auto& field) { return field.first == "pidns"; });
    if (space == fields.end() || space->second == ownPidNamespace()) return;
    std::erase_if(fields, [](const auto& field) {
        return field.first == "pid" || field.first == "ancestors";
    });
}

int onSignal(sd_bus_message* message, void* userdata, sd_bus_error*) {
    AgentEventFields fields = fieldsOf(message);
    dropForeignProcesses(fields);
    // Bounded here, as a socket line is, before any handler sees it.
    const AgentEventContext context = contextOf(fields);
    // A handler may remove every observation, this one included; run from a copy.
    auto handlers = *static_cast<const Handlers*>(userdata);
    for (auto& handler : handlers) handler(context);
    return 0;
}

}  // namespace

DBusAgentBus::DBusAgentBus() : bus_(openBus(nullptr)) { watch(); }

DBusAgentBus::DBusAgentBus(const std::string& address)
    : address_(address), bus_(openBus(&address)) {
    watch();
}

DBusAgentBus::~DBusAgentBus() {
    removeAllObservers();
    close();
}

void DBusAgentBus::close() {
    notifier_.reset();
    more_.reset();
    for (auto& [name, observed] : observed_) observed->match = sd_bus_slot_unref(observed->match);
    // Closing drops the matches on the bus too; nothing waits on a bus that does not read.
    if (bus_) sd_bus_close_unref(bus_);
    bus_ = nullptr;
}

bool DBusAgentBus::connected() const { return bus_ && sd_bus_is_open(bus_) > 0; }

bool DBusAgentBus::reconnect() {
    close();
    bus_ = openBus(address_ ? &*address_ : nullptr);
    watch();
    if (!notifier_) return false;
    for (auto& [name, observed] : observed_) {
        auto parts = split(name);
        if (sd_bus_match_signal(bus_, &observed->match, nullptr, objectPath,
                                parts->interface.c_str(), parts->member.c_str(), onSignal,
                                &observed->handlers) < 0)
            return false;
    }
    more_->start(0);
    return true;
}

void DBusAgentBus::watch() {
    if (!bus_) return;
    const int fd = sd_bus_get_fd(bus_);
    if (fd < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readBatch(); });
    more_ = std::make_unique<QTimer>();
    more_->setSingleShot(true);
    QObject::connect(more_.get(), &QTimer::timeout, [this] { readBatch(); });
}

void DBusAgentBus::readBatch() {
    const auto until = std::chrono::steady_clock::now() + turnBudget;
    for (int i = 1;; ++i) {
        const int progress = sd_bus_process(bus_, nullptr);
        if (progress < 0) {
            // The bus went away; nothing more will arrive on this connection.
            notifier_->setEnabled(false);
            if (onLost_) onLost_();
            return;
        }
        if (progress == 0) return;
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
    }
    // Messages may wait in the connection's buffer with the socket already drained.
    more_->start(0);
}

bool DBusAgentBus::addObserver(const std::string& name, Handler handler) {
    auto parts = split(name);
    if (!parts || !bus_ || !notifier_) return false;
    auto it = observed_.find(name);
    if (it == observed_.end()) {
        auto observed = std::make_unique<Observed>();
        // Installed on the bus before it returns; arguments are not matched, so a signal with
        // fields and a bare one are both heard.
        if (sd_bus_match_signal(bus_, &observed->match, nullptr, objectPath,
                                parts->interface.c_str(), parts->member.c_str(), onSignal,
                                &observed->handlers) < 0)
            return false;
        it = observed_.emplace(name, std::move(observed)).first;
        // Waiting for the bus's answer may have read signals into the buffer.
        more_->start(0);
    }
    it->second->handlers.push_back(std::move(handler));
    return true;
}

void DBusAgentBus::removeAllObservers() {
    for (auto& [name, observed] : observed_) sd_bus_slot_unref(observed->match);
    observed_.clear();
}

}  // namespace bellwick
