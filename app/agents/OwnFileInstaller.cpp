#include "agents/OwnFileInstaller.h"

namespace bellwick {

OwnFileInstaller::OwnFileInstaller(const AgentRow& row, AgentPorts ports, OwnAgentFile::Rules rules)
    : AgentInstaller(row, std::move(ports)), rules_(std::move(rules)) {}

OwnAgentFile OwnFileInstaller::file() const {
    return OwnAgentFile(ports().files, filePath(), rules_);
}

HookResult OwnFileInstaller::install() {
    if (auto error = tool().install()) return error;
    const auto text = contents(tool().installedPath());
    if (text.empty())
        return PlatformError{std::make_error_code(std::errc::illegal_byte_sequence), filePath()};
    return file().install(text);
}

HookResult OwnFileInstaller::uninstall() {
    return file().uninstall(contents(tool().installedPath()));
}

HookPresence OwnFileInstaller::presence() const { return file().presence(); }

std::string OwnFileInstaller::hooksSnippet() const { return contents(tool().installedPath()); }

}  // namespace bellwick
