#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileLocations.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"

namespace bellwick {

// The last event from one machine, by the host name its hook tool sent.
struct HeardEvent {
    std::string host;
    std::int64_t at = 0;  // milliseconds since the epoch
    std::string agent;
    std::string event;
    std::string project;
    bool operator==(const HeardEvent&) const = default;
};

// When each other machine last spoke: the app records the host of every event that arrives on
// the agent socket, and keeps the last one of each host, the most recent hosts only, in
// $XDG_CONFIG_HOME/bellwick/remote-heard.json, for `bellwick remote list`, `remote test` and
// the Agents tab. The first event after a quiet second is written at once; a flood of them
// writes the file once a second at most.
class RemoteHeard {
  public:
    using Now = std::function<std::chrono::system_clock::time_point()>;
    static constexpr std::size_t hostLimit = 32;
    static constexpr auto saveDelay = std::chrono::seconds(1);

    static std::filesystem::path file(const FileLocations& locations);
    // Newest first; nothing for a file that is missing or cannot be understood.
    static std::vector<HeardEvent> read(const Files& files, const std::filesystem::path& path);

    RemoteHeard(Files& files, std::filesystem::path path, MainQueue& queue, Now now);
    ~RemoteHeard();
    RemoteHeard(const RemoteHeard&) = delete;
    RemoteHeard& operator=(const RemoteHeard&) = delete;

    // Main thread only.
    void record(const std::string& host, std::string agent, std::string event, std::string project);
    const std::vector<HeardEvent>& events() const { return events_; }
    // Called after each change, on the main thread, for as long as the token is kept.
    [[nodiscard]] std::shared_ptr<void> onChange(std::function<void()> observer);
    // Writes what waits to be written.
    void flush();

  private:
    void coolDown();

    Files& files_;
    std::filesystem::path path_;
    MainQueue& queue_;
    Now now_;
    std::vector<HeardEvent> events_;
    std::vector<std::weak_ptr<std::function<void()>>> observers_;
    TaskHandle pendingSave_;
    bool dirty_ = false;
};

}  // namespace bellwick
