#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "agents/AgentInstaller.h"
#include "agents/OwnAgentFile.h"

namespace bellwick {

// An agent that reads a whole file of Bellwick's own (a hooks file, a plugin, an extension, a
// hook script) from its configuration folder: the file is written from the row and the tool's
// path, and removed again; nothing else of the agent's is touched.
class OwnFileInstaller : public AgentInstaller {
  public:
    OwnFileInstaller(const AgentRow& row, AgentPorts ports, OwnAgentFile::Rules rules = {});

    HookResult install() override;
    HookResult uninstall() override;
    HookPresence presence() const override;
    std::string hooksSnippet() const override;

  protected:
    // The file's whole text for a tool path; empty when it cannot be made.
    virtual std::string contents(const std::filesystem::path& tool) const = 0;

    // The file's first line, a comment that says whose it is: "// Written by Bellwick, ...".
    static std::string writtenBy(const AgentRow& row, std::string_view commentMark);
    // A JavaScript string literal of the text (a JSON string, which nothing in the text can end
    // early); none when the text is not UTF-8.
    static std::optional<std::string> scriptLiteral(std::string_view text);
    // A JavaScript file's start: whose it is, `beforeTool`, the tool's path as a literal,
    // `beforeAgent` and the agent word as one; none when the path is not UTF-8.
    static std::optional<std::string> scriptStart(const AgentRow& row,
                                                  const std::filesystem::path& tool,
                                                  std::string_view beforeTool,
                                                  std::string_view beforeAgent);

  private:
    OwnAgentFile file() const;

    OwnAgentFile::Rules rules_;
};

}  // namespace bellwick
