#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "agents/AgentTable.h"
#include "platform/FileLocations.h"
#include "platform/RemoteShell.h"

namespace bellwick {

// What Bellwick needs to know of another machine, asked in one script: its system and
// processor, its own name, its user's home and configuration folder, the variables the agents'
// rows name, and which of the tools the scripts use it lacks.
struct RemoteMachine {
    std::string system;   // uname -s: "Linux"
    std::string machine;  // uname -m: "x86_64"
    std::string nodename;
    std::filesystem::path home;
    std::filesystem::path configHome;  // $XDG_CONFIG_HOME, or ~/.config
    std::map<std::string, std::string> variables;
    std::vector<std::string> missingTools;

    // None, with why in `error`, when the script could not run.
    static std::optional<RemoteMachine> probe(RemoteShell& shell, std::span<const AgentRow> rows,
                                              std::string& error);

    // Why this machine cannot take the tool built for `architecture`; none when it can.
    std::optional<std::string> unsuitable(std::string_view architecture) const;
};

// Where the agents' files are on that machine, for the same installers that serve this one: the
// hook tool is the copy already put in place there.
class RemoteLocations final : public FileLocations {
  public:
    explicit RemoteLocations(const RemoteMachine& machine) : machine_(machine) {}

    std::filesystem::path home() const override { return machine_.home; }
    std::filesystem::path configHome() const override { return machine_.configHome; }
    std::optional<std::filesystem::path> applicationSupport() const override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> resourceDirectory() const override { return std::nullopt; }
    std::optional<std::filesystem::path> auxiliaryExecutable(std::string_view name) const override;

    // ~/.bellwick/bin/bellwick-hook on the host.
    std::filesystem::path installedTool() const;
    std::optional<std::string> variable(std::string_view name) const;

  private:
    const RemoteMachine& machine_;
};

}  // namespace bellwick
