#include "agents/remote/RemoteHeard.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace bellwick {
namespace {

using nlohmann::json;

std::string text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::filesystem::path RemoteHeard::file(const FileLocations& locations) {
    return locations.configHome() / "bellwick" / "remote-heard.json";
}

std::vector<HeardEvent> RemoteHeard::read(const Files& files, const std::filesystem::path& path) {
    std::vector<HeardEvent> events;
    const auto read = files.read(path);
    if (read.status != FileRead::Status::ok) return events;
    const json document = json::parse(read.bytes, nullptr, false);
    if (!document.is_object()) return events;
    const auto hosts = document.find("hosts");
    if (hosts == document.end() || !hosts->is_array()) return events;
    for (const auto& item : *hosts) {
        if (!item.is_object() || text(item, "host").empty()) continue;
        const auto at = item.find("at");
        events.push_back({text(item, "host"),
                          at != item.end() && at->is_number_integer() ? at->get<std::int64_t>() : 0,
                          text(item, "agent"), text(item, "event"), text(item, "project")});
        if (events.size() == hostLimit) break;
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.at > b.at; });
    return events;
}

RemoteHeard::RemoteHeard(Files& files, std::filesystem::path path, MainQueue& queue, Now now)
    : files_(files), path_(std::move(path)), queue_(queue), now_(std::move(now)) {
    events_ = read(files_, path_);
}

RemoteHeard::~RemoteHeard() {
    pendingSave_.reset();
    try {
        flush();
    } catch (...) {
        // Only an allocation can fail here: what was heard last is lost, nothing else.
    }
}

void RemoteHeard::record(const std::string& host, std::string agent, std::string event,
                         std::string project) {
    const auto at =
        std::chrono::duration_cast<std::chrono::milliseconds>(now_().time_since_epoch()).count();
    std::erase_if(events_, [&](const HeardEvent& e) { return e.host == host; });
    events_.insert(events_.begin(),
                   {host, at, std::move(agent), std::move(event), std::move(project)});
    if (events_.size() > hostLimit) events_.resize(hostLimit);
    dirty_ = true;
    // The first event after a quiet second is written at once, so `remote test` sees it; the
    // ones that follow within the second wait for its end.
    if (!pendingSave_) {
        flush();
        coolDown();
    }
    std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : std::vector(observers_))
        if (const auto observer = weak.lock()) (*observer)();
}

std::shared_ptr<void> RemoteHeard::onChange(std::function<void()> observer) {
    auto kept = std::make_shared<std::function<void()>>(std::move(observer));
    observers_.push_back(kept);
    return kept;
}

void RemoteHeard::coolDown() {
    pendingSave_ = queue_.postAfter(saveDelay, [this] {
        pendingSave_ = TaskHandle();
        if (!dirty_) return;
        flush();
        coolDown();
    });
}

void RemoteHeard::flush() {
    if (!dirty_) return;
    dirty_ = false;
    json hosts = json::array();
    for (const auto& e : events_)
        hosts.push_back({{"host", e.host},
                         {"at", e.at},
                         {"agent", e.agent},
                         {"event", e.event},
                         {"project", e.project}});
    std::string bytes;
    try {
        bytes = json{{"hosts", std::move(hosts)}}.dump(2) + "\n";
    } catch (const json::exception&) {
        return;  // the socket's bounds let only UTF-8 through; nothing else is recorded
    }
    (void)files_.createDirectories(path_.parent_path());
    (void)files_.writeAtomically(path_, bytes, {.newMode = 0600});
}

}  // namespace bellwick
