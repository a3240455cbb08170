/*
 * Asks another machine for its facts with one shell script and judges from the answer whether the
 * hook tool can go there. probe builds the script, runs it and sorts the fields that come back;
 * unsuitable tests them; RemoteLocations turns them into paths for the installers. RemoteLocations
 * keeps a reference to its RemoteMachine, which must outlive it.
 */
#include "agents/remote/RemoteMachine.h"

#include <set>

#include "agents/HookGroups.h"
#include "agents/remote/RemoteSetupPorts.h"
#include "agents/remote/ShellWords.h"

namespace bellwick {
namespace {

// What the scripts of RemoteFiles and the setup call.
constexpr std::string_view tools[] = {"cat", "chmod",    "dd", "dirname", "ln",   "mkdir", "mktemp",
                                      "mv",  "readlink", "rm", "rmdir",   "stat", "uname", "wc"};

// Guards what probe pastes into the script: the name stands there unquoted, so it must be a plain
// shell variable name. An empty name is refused too, which drops the rows that have no variable.
bool isVariableName(std::string_view name) {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

}  // namespace

std::optional<RemoteMachine> RemoteMachine::probe(RemoteShell& shell,
                                                  std::span<const AgentRow> rows,
                                                  std::string& error) {
    // Fields end with a zero byte: a value may hold any other.
    std::string script =
        "LC_ALL=C; export LC_ALL\n"
        "printf 'system=%s\\000machine=%s\\000nodename=%s\\000home=%s\\000' \"$(uname -s)\" "
        "\"$(uname -m)\" \"$(uname -n)\" \"$HOME\"\n"
        "printf 'config=%s\\000' \"${XDG_CONFIG_HOME:-$HOME/.config}\"\n";
    // A set, so that a variable named by several rows is asked for once.
    std::set<std::string> names;
    for (const auto& row : rows)
        if (isVariableName(row.folderVariable)) names.emplace(row.folderVariable);
    // "+set" tests whether the variable is set, even to an empty value. One that is not set sends
    // no field, and variable() then returns none instead of an empty string.
    for (const auto& name : names) {
        // A word of the table's, of letters, digits and underscores only.
        script += joined({"[ -n \"${", name, "+set}\" ] && printf 'variable=", name,
                          "=%s\\000' \"$", name, "\"\n"});
    }
    script += "for t in";
    for (const auto tool : tools) script += " " + std::string(tool);
    script += "; do command -v \"$t\" >/dev/null 2>&1 || printf 'missing=%s\\000' \"$t\"; done\n";
    // A single command that failed does not count: the status tells only that the shell came to
    // the end. What such a command left empty is for unsuitable to find.
    script += "exit 0\n";

    const auto run = shell.run(script);
    if (!run.succeeded()) {
        error = run.err.empty() ? "the host did not answer" : withoutLineEnds(run.err);
        return std::nullopt;
    }
    RemoteMachine machine;
    for (const std::string_view field : fieldsOf(run.out, '\0')) {
        // Cuts at the first '=', so the value may hold more of them; a field without one is
        // skipped.
        const auto equals = field.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = field.substr(0, equals);
        const std::string value(field.substr(equals + 1));
        if (key == "system") machine.system = value;
        if (key == "machine") machine.machine = value;
        if (key == "nodename") machine.nodename = value;
        if (key == "home") machine.home = value;
        if (key == "config") machine.configHome = value;
        if (key == "missing") machine.missingTools.push_back(value);
        // The name is the front part of the value: "variable=FOO=/a=b" arrives here as "FOO=/a=b"
        // and stores "/a=b" under FOO.
        if (key == "variable") {
            const auto second = value.find('=');
            if (second != std::string::npos)
                machine.variables[value.substr(0, second)] = value.substr(second + 1);
        }
    }
    return machine;
}

// Gives the first reason only, so a machine with another system hears nothing of its tools. The
// missing tools are named together, in one reason.
std::optional<std::string> RemoteMachine::unsuitable(std::string_view architecture) const {
    if (system != "Linux")
        return "it runs " + (system.empty() ? std::string("an unknown system") : system) +
               ", and Bellwick's hook tool is a Linux program";
    if (machine != architecture)
        return "its processor is " + machine + ", and Bellwick has its hook tool for " +
               std::string(architecture) + " only";
    // Must stay beside the next test: with HOME and XDG_CONFIG_HOME both unset, the script reports
    // "/.config", which is absolute and would pass.
    if (!home.is_absolute()) return "its user has no home folder (HOME is not set)";
    if (!configHome.is_absolute()) return "its XDG_CONFIG_HOME is not an absolute path";
    if (!missingTools.empty()) {
        std::string list;
        for (const auto& tool : missingTools) list += (list.empty() ? "" : ", ") + tool;
        return "it lacks tools the setup needs: " + list;
    }
    return std::nullopt;
}

// The hook tool is the one program with a place on the host. Its path is put together from the
// home folder, without asking whether the file is there.
std::optional<std::filesystem::path> RemoteLocations::auxiliaryExecutable(
    std::string_view name) const {
    if (name != hookgroups::marker) return std::nullopt;
    return installedTool();
}

std::filesystem::path RemoteLocations::installedTool() const {
    return machine_.home / ".bellwick" / "bin" / std::string(hookgroups::marker);
}

std::optional<std::string> RemoteLocations::variable(std::string_view name) const {
    const auto it = machine_.variables.find(std::string(name));
    if (it == machine_.variables.end()) return std::nullopt;
    return it->second;
}

}  // namespace bellwick
