#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agents/AgentLine.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"
#include "platform/RemoteShell.h"

namespace bellwick {

// Where ssh forwards this desktop's agent socket on another machine, below its home, and where
// the hook tool looks for it there.
inline constexpr std::string_view forwardedSocket = AgentLine::forwardedPath;

// What setting up other machines needs: this desktop's files, its agent socket, and the user's
// own ssh to reach a host.
struct RemoteSetupPorts {
    const FileLocations& locations;
    Files& files;
    // What "~" is to ssh: the passwd entry's home, which $HOME may differ from.
    std::filesystem::path sshHome;
    // This desktop's agent socket; none without a runtime folder.
    std::optional<std::filesystem::path> agentSocket;
    std::function<std::chrono::system_clock::time_point()> now;
    std::function<std::unique_ptr<RemoteConnection>(const std::string& destination)> connect;
    // The processor the hook tool is built for, as uname -m names it.
    std::string toolArchitecture;
};

// What setting up a host says, one step at a time: done, failed, or a note.
class RemoteSteps {
  public:
    enum class Mark { done, failed, note };
    using Sink = std::function<void(Mark, const std::string&)>;

    explicit RemoteSteps(Sink sink) : sink_(std::move(sink)) {}

    void done(const std::string& text) { sink_(Mark::done, text); }
    void failed(const std::string& text) {
        failed_ = true;
        sink_(Mark::failed, text);
    }
    void note(const std::string& text) { sink_(Mark::note, text); }
    bool anyFailed() const { return failed_; }

  private:
    Sink sink_;
    bool failed_ = false;
};

// The pieces one after the other, in one string.
std::string joined(std::initializer_list<std::string_view> pieces);

// A path below a home folder as its user knows it: "~/.claude/settings.json".
std::string shownBelow(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace bellwick
