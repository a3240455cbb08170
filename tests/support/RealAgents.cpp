#include "RealAgents.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "agents/AgentInstallers.h"
#include "agents/HookGroups.h"
#include "agents/HookTool.h"
#include "support/EnvironmentEntry.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(BELLWICK_SOURCE_DIR) / "tests/hook/agents";
// Each run has a network of its own, so every stand-in listens on the same port.
const std::string kStandIn = "http://127.0.0.1:18080/v1";
const std::string kPrompt = "make the file";

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string failure(const HookResult& result) { return result ? result->description() : ""; }

// The agent's installer as the application makes it.
std::string install(const char* name, const FileLocations& locations, Files& files) {
    return failure(makeInstaller(agent(name), {locations, files})->install());
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Claude Code's key: any will do for the stand-in; the last 20 characters mark it approved.
const std::string kClaudeKey = "sk-ant-api03-standin-standin-standin-0000";

// Offline, OpenCode and Kilo cannot fetch the helper package a plugin folder asks for; with the
// package, its manifest and its lock file in place they do not try.
std::string copyPluginHelper(const fs::path& helper, const fs::path& config) {
    std::error_code error;
    for (const char* part : {"node_modules", "package.json", "package-lock.json"})
        fs::copy(helper / part, config / part,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    return error ? "copying the plugin helper: " + error.message() : std::string();
}

// OpenCode's and Kilo's configuration: the stand-in as the model's provider; a shell command
// asks.
std::string standInProviderConfig() {
    return R"({"model": "standin/stand-in",
  "autoupdate": false, "share": "disabled", "permission": {"bash": "ask", "edit": "ask"},
  "provider": {"standin": {"npm": "@ai-sdk/openai-compatible", "name": "Stand-in",
    "options": {"baseURL": ")" +
           kStandIn + R"(", "apiKey": "dummy"},
    "models": {"stand-in": {"name": "Stand-in"}}}}})";
}

std::vector<RealAgent> makeAgents() {
    std::vector<RealAgent> agents;
    // Anthropic's API: the stand-in. Its terminal interface asks before a shell command in the
    // default permission mode; its debug file tells how each hook ended.
    agents.push_back({
        "claude",
        "claude/node_modules/.bin/claude",
        {},
        [](const FileLocations& locations, Files& files) {
            writeClaudeCodeState(locations.home());
            return install("claude", locations, files);
        },
        {{"ANTHROPIC_API_KEY", kClaudeKey},
         {"ANTHROPIC_BASE_URL", "http://127.0.0.1:18080"},
         {"DISABLE_AUTOUPDATER", "1"},
         {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"}},
        {"--debug-file", "{home}/claude-debug.log", "--permission-mode", "default", kPrompt},
        RealAgent::Terminal{"Notification:permission_prompt", "Hooks: Stop [", "Enter"},
        "claude-debug.log",
        {"Notification:permission_prompt [{tool} claude notification] completed with status 0",
         "Hooks: Stop [{tool} claude done] finished with status 0"},
    });
    // Its own fake-response mode stands in for the model. The terminal interface is the one
    // with tools that ask; hooks run only in folders the user trusts, which the variable grants.
    agents.push_back({
        "gemini",
        "gemini/node_modules/.bin/gemini",
        {},
        [](const FileLocations& locations, Files& files) {
            // With comments, as Gemini CLI allows them: Bellwick's hooks go in around them.
            writeFile(locations.home() / ".gemini/settings.json",
                      "// the user's own\n{\n  \"security\": {\"auth\": {\"selectedType\": "
                      "\"gemini-api-key\"}} /* from the environment */\n}\n");
            return install("gemini", locations, files);
        },
        {{"GEMINI_API_KEY", "dummy"},
         {"GEMINI_CLI_TRUST_WORKSPACE", "true"},
         {"GEMINI_DEBUG_LOG_FILE", "{home}/gemini-debug.log"}},
        {"-m", "gemini-2.5-flash", "-i", kPrompt, "--fake-responses-non-strict",
         (kScripts / "gemini-asks.jsonl").string()},
        RealAgent::Terminal{"Hook execution for Notification", "Hook execution for AfterAgent",
                            "Enter"},
        "gemini-debug.log",
        // A hook succeeds there only when it exits 0.
        {"Expanding hook command: {tool} gemini notification",
         "Hook execution for Notification: 1 hooks executed successfully",
         "Expanding hook command: {tool} gemini done",
         "Hook execution for AfterAgent: 1 hooks executed successfully"},
    });
    // An OpenAI-compatible client: the stand-in. In its default approval mode a shell command
    // asks in the terminal.
    agents.push_back({
        "qwen",
        "qwen/node_modules/.bin/qwen",
        {},
        [](const FileLocations& locations, Files& files) {
            // With comments and a byte order mark, as Qwen Code allows them.
            writeFile(locations.home() / ".qwen/settings.json",
                      "\xEF\xBB\xBF{\n  // the user's own\n  \"security\": {\"auth\": "
                      "{\"selectedType\": \"openai\"}}\n}\n");
            return install("qwen", locations, files);
        },
        {{"OPENAI_API_KEY", "dummy"},
         {"OPENAI_BASE_URL", kStandIn},
         {"OPENAI_MODEL", "stand-in"},
         {"QWEN_DEBUG_LOG_FILE", "1"},
         {"STANDIN_TOOL", "run_shell_command"}},
        {"--approval-mode", "default", "-i", kPrompt},
        RealAgent::Terminal{"ended for event Notification", "ended for event Stop", "Enter"},
        ".qwen/debug/latest",
        // "success" only for an exit status of 0.
        {"Hook {tool} qwen notification ended for event Notification: success",
         "Hook {tool} qwen done ended for event Stop: success"},
    });
    // Its own-provider mode against the stand-in, without GitHub. Headless and without allowed
    // tools it raises the permission notification, then declines.
    agents.push_back({
        "copilot",
        "copilot/node_modules/.bin/copilot",
        {},
        [](const FileLocations& locations, Files& files) {
            return install("copilot", locations, files);
        },
        {{"COPILOT_PROVIDER_BASE_URL", kStandIn},
         {"COPILOT_PROVIDER_API_KEY", "dummy"},
         {"COPILOT_MODEL", "stand-in"}},
        {"-p", kPrompt},
        std::nullopt,
        // The session's event log; a hook that exits otherwise ends with "success":false.
        ".copilot/session-state/*/events.jsonl",
        {R"("hookType":"notification","input":{"message":"Run command: touch made-by-agent","notificationType":"permission_prompt")",
         R"("hookType":"notification","success":true)", R"("hookType":"agentStop","success":true)"},
    });
    // A provider whose address is the stand-in; its headless run declines what asks at once, so
    // the terminal interface it is. The plugin starts the tool detached and OpenCode never
    // learns how it ended: its log shows the question the plugin heard and the turn's end.
    agents.push_back({
        "opencode",
        "opencode/node_modules/opencode-linux-x64/bin/opencode",
        {"opencode-plugin/node_modules/@opencode-ai/plugin"},
        [](const FileLocations& locations, Files& files) {
            if (auto error = install("opencode", locations, files); !error.empty()) return error;
            const auto config = locations.configHome() / "opencode";
            if (auto error = copyPluginHelper(realAgentsCache() / "opencode-plugin", config);
                !error.empty())
                return error;
            writeFile(config / "opencode.json", standInProviderConfig());
            return std::string();
        },
        {{"OPENCODE_DISABLE_MODELS_FETCH", "1"},
         {"OPENCODE_DISABLE_AUTOUPDATE", "1"},
         {"OPENCODE_DISABLE_DEFAULT_PLUGINS", "1"}},
        {"--prompt", kPrompt},
        RealAgent::Terminal{"message=asking", "message=\"exiting loop\"", "Enter"},
        ".local/share/opencode/log/opencode.log",
        {"message=asking", "permission=bash", "message=\"exiting loop\""},
    });
    // Airgap mode runs the terminal interface on a custom model without a Factory login; a
    // folder already trusted runs hooks at once. It writes its log late, well after the hook
    // ran, and only while it is up.
    agents.push_back({
        "droid",
        "droid/node_modules/droid/bin/droid",
        {},
        [](const FileLocations& locations, Files& files) {
            writeFile(locations.home() / ".factory/settings.json",
                      R"({"customModels": [{"model": "stand-in", "displayName": "Stand-in",
  "baseUrl": ")" + kStandIn +
                          R"(", "apiKey": "dummy",
  "provider": "generic-chat-completion-api", "maxOutputTokens": 4096}],
 "trustedFolders": {")" + (locations.home() / "project").string() +
                          R"(": {"trustedAt": "2026-01-01T00:00:00.000Z"}}})");
            return install("droid", locations, files);
        },
        {{"FACTORY_AIRGAP_ENABLED", "1"},
         {"STANDIN_TOOL", "Execute"},
         {"STANDIN_TOOL_ARGS",
          R"({"riskLevelReason": "Creates one empty file", "riskLevel": "low"})"}},
        {"-m", "custom:stand-in", kPrompt},
        RealAgent::Terminal{R"([Hooks] Hook execution completed | Context: {"name":"Notification")",
                            R"([Hooks] Hook execution completed | Context: {"name":"Stop")",
                            "Enter"},
        ".factory/logs/droid-log-single.log",
        {R"([Hooks] Hook execution completed | Context: {"name":"Notification")",
         R"([Hooks] Hook execution completed | Context: {"name":"Stop")"},
        R"([Hooks] Command completed | Context: {"exitCode":)",
    });
    // OpenCode's plugin shape in Kilo's own folder, and its offline needs as OpenCode's.
    agents.push_back({
        "kilo",
        "kilo/node_modules/@kilocode/cli-linux-x64/bin/kilo",
        {"kilo-plugin/node_modules/@kilocode/plugin"},
        [](const FileLocations& locations, Files& files) {
            if (auto error = install("kilo", locations, files); !error.empty()) return error;
            const auto config = locations.configHome() / "kilo";
            if (auto error = copyPluginHelper(realAgentsCache() / "kilo-plugin", config);
                !error.empty())
                return error;
            writeFile(config / "kilo.json", standInProviderConfig());
            return std::string();
        },
        {{"KILO_DISABLE_MODELS_FETCH", "1"},
         {"KILO_DISABLE_AUTOUPDATE", "1"},
         {"KILO_DISABLE_DEFAULT_PLUGINS", "1"}},
        {"--prompt", kPrompt},
        RealAgent::Terminal{"message=asking", "message=\"exiting loop\"", "Enter"},
        ".local/share/kilo/log/opencode.log",
        {"message=asking", "permission=bash", "message=\"exiting loop\""},
    });
    // Headless; it asks nothing (its shell tool runs without asking) and has no "needs you". It
    // keeps no log of what extensions run: its session shows the run ended as the model said,
    // and the tool's signal shows the extension ran it.
    agents.push_back({
        "pi",
        "pi/node_modules/.bin/pi",
        {},
        [](const FileLocations& locations, Files& files) {
            writeFile(locations.home() / ".pi/agent/models.json",
                      R"({"providers": {"standin": {"baseUrl": ")" + kStandIn +
                          R"(", "api": "openai-completions", "apiKey": "dummy",
  "compat": {"supportsDeveloperRole": false, "supportsReasoningEffort": false},
  "models": [{"id": "stand-in"}]}}})");
            return install("pi", locations, files);
        },
        {{"PI_OFFLINE", "1"}, {"PI_SKIP_VERSION_CHECK", "1"}, {"PI_TELEMETRY", "0"}},
        {"-p", "--provider", "standin", "--model", "stand-in", kPrompt},
        std::nullopt,
        ".pi/agent/sessions/*/*",
        {R"("content":[{"type":"text","text":"All done."}])", R"("stopReason":"stop")"},
    });
    // Its own command configures the provider, as a user would. Its terminal interface runs the
    // tools without asking, and logs how a hook it started detached ended only while it is up.
    agents.push_back({
        "cline",
        "cline/node_modules/@cline/cli-linux-x64/bin/cline",
        {},
        [](const FileLocations& locations, Files& files) {
            const auto binary =
                realAgentsCache() / "cline/node_modules/@cline/cli-linux-x64/bin/cline";
            const auto line =
                "env -i PATH=/usr/bin:/bin HOME=" + quoted(locations.home().string()) +
                " unshare -n " + quoted(binary.string()) +
                " auth -p openai-compatible -k dummy -m stand-in -b " + kStandIn + " >" +
                quoted((locations.home() / "auth.log").string()) + " 2>&1";
            if (std::system(line.c_str()) != 0)
                return "cline auth failed: " + readAll(locations.home() / "auth.log");
            return install("cline", locations, files);
        },
        {{"STANDIN_TOOL", "run_commands"},
         {"STANDIN_TOOL_ARGS", R"({"commands": ["touch made-by-agent"]})"}},
        {"--tui", kPrompt},
        RealAgent::Terminal{"", R"("hookName":"agent_end","durationMs":)", ""},
        ".cline/data/logs/cline.log",
        {R"("event":"hooks.detached_runtime")", R"("hookName":"agent_end","durationMs":)"},
        R"("exitCode":)",
    });
    return agents;
}

}  // namespace

void writeClaudeCodeState(const fs::path& home) {
    // Past its first-run screens: onboarding done, the key approved, the project folder
    // trusted.
    const auto project = (home / "project").string();
    writeFile(home / ".claude.json",
              R"({"hasCompletedOnboarding": true, "theme": "dark", "numStartups": 5,
 "customApiKeyResponses": {"approved": [")" +
                  kClaudeKey.substr(kClaudeKey.size() - 20) + R"("], "rejected": []},
 "projects": {)" + nlohmann::json(project).dump() +
                  R"(: {"hasTrustDialogAccepted": true, "hasCompletedProjectOnboarding": true,
   "allowedTools": []}}})");
}

std::map<std::string, std::string> realAgentEnvironment(const RealAgent& agent,
                                                        const fs::path& home) {
    auto env = agent.environment;
    for (auto& [name, value] : env) replaceAll(value, "{home}", home.string());
    return env;
}

std::vector<std::string> realAgentArguments(const RealAgent& agent, const fs::path& home) {
    auto arguments = agent.arguments;
    for (auto& argument : arguments) replaceAll(argument, "{home}", home.string());
    return arguments;
}

const std::vector<RealAgent>& realAgents() {
    static const std::vector<RealAgent> agents = makeAgents();
    return agents;
}

fs::path realAgentsCache() {
    if (const char* cache = std::getenv("BELLWICK_AGENTS_CACHE")) return cache;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/nonexistent") / ".cache/bellwick-agents";
}

fs::path realAgentsNodeBin() { return realAgentsCache() / "node/bin"; }

bool realAgentsMustRun() {
    const auto is = [](const char* name, std::string_view value) {
        const char* set = std::getenv(name);
        return set && value == set;
    };
    return is("CI", "true") && !is("BELLWICK_ALLOW_AGENT_SKIP", "1");
}

RealAgentRun::RealAgentRun(const RealAgent& agent, const FileLocations& locations, Files& files,
                           std::string busAddress)
    : agent_(agent), locations_(locations), files_(files), busAddress_(std::move(busAddress)) {}

std::string RealAgentRun::unavailable() const {
    // What scripts/agents.sh found wrong: not installed, or the pinned Node too old for it.
    const auto cache = realAgentsCache();
    if (auto why = readAll(cache / agent_.name / ".unusable"); !why.empty()) {
        if (why.back() == '\n') why.pop_back();
        return agent_.name + ": " + why;
    }
    std::vector<fs::path> needs = agent_.needs;
    needs.push_back(agent_.binary);
    for (const auto& part : needs)
        if (!fs::exists(cache / part))
            return agent_.name + " is not in " + cache.string() + " (scripts/agents.sh)";
    if (!fs::exists(realAgentsNodeBin() / "node"))
        return "the pinned Node is not in " + realAgentsNodeBin().string() + " (scripts/agents.sh)";
    if (std::system("unshare -n -p -f -m --mount-proc --kill-child true >/dev/null 2>&1") != 0)
        return "cannot make network, process and mount namespaces here (unshare -n -p -m)";
    if (agent_.terminal && std::system("command -v tmux >/dev/null 2>&1") != 0)
        return "needs tmux for " + agent_.name + "'s terminal interface";
    return {};
}

std::string RealAgentRun::install() { return agent_.install(locations_, files_); }

std::string RealAgentRun::expand(const std::string& text) const {
    std::string out = text;
    replaceAll(out, "{home}", home().string());
    // The tool as the installers' commands spell it: quoted, without the agent and event words.
    auto tool = hookgroups::command(HookTool(locations_, files_).installedPath(), "", "");
    tool.resize(tool.size() - 2);
    replaceAll(out, "{tool}", tool);
    return out;
}

std::string RealAgentRun::commandLine() const {
    const auto work = home() / "project";
    fs::create_directories(work);
    std::map<std::string, std::string> env = {
        // The pinned Node before the system's, which may be too old for the agents.
        {"PATH", realAgentsNodeBin().string() + ":/usr/local/bin:/usr/bin:/bin"},
        {"HOME", home().string()},
        {"XDG_CONFIG_HOME", locations_.configHome().string()},
        {"XDG_DATA_HOME", (home() / ".local/share").string()},
        {"XDG_CACHE_HOME", (home() / ".cache").string()},
        {"XDG_STATE_HOME", (home() / ".local/state").string()},
        {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
        {"STANDIN_LOG", (home() / "standin.log").string()},
    };
    for (const auto& [name, value] : agent_.environment) env[name] = expand(value);
    for (const auto& [name, value] : extraEnvironment) env[name] = value;
    std::string line = "cd " + quoted(work.string()) + " && env -i";
    for (const auto& [name, value] : env) {
        line += ' ';
        line += quoted(environmentEntry(name, value));
    }
    // When the namespace's first process ends, the kernel ends every other one in it: the
    // terminal server, the agent and whatever it started. Its own /proc matches the pids its
    // programs see (the sanitizers' leak check reads it).
    line += " timeout 150 unshare -n -p -f -m --mount-proc --kill-child " +
            quoted((kScripts / "offline.sh").string()) + " 18080";
    if (agent_.terminal) {
        line += " " + quoted((kScripts / "interactive.sh").string()) + " " +
                quoted((home() / "tmux.socket").string()) + " " +
                quoted((home() / agent_.log).string()) + " " + quoted(agent_.terminal->asked) +
                " " + quoted(agent_.terminal->keys);
    }
    line += " " + quoted((realAgentsCache() / agent_.binary).string());
    for (const auto& argument : agent_.arguments) line += " " + quoted(expand(argument));
    return line + " </dev/null >" + quoted((home() / "agent-output.log").string()) + " 2>&1";
}

void RealAgentRun::start() {
    runner_ = std::thread([this, line = commandLine()] {
        const int status = std::system(line.c_str());
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ended_ = true;
    });
}

bool RealAgentRun::waitForTurnEnd(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended_) {
        if (agent_.terminal && ownLog().find(agent_.terminal->finished) != std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !agent_.terminal;
}

int RealAgentRun::finish() {
    if (!runner_.joinable()) return status_;
    // Its server gone, the terminal script returns, and with it the namespace ends. A server
    // that was not up yet is killed once it is.
    const auto kill =
        "tmux -S " + quoted((home() / "tmux.socket").string()) + " kill-server >/dev/null 2>&1";
    while (agent_.terminal && !ended_) {
        [[maybe_unused]] const int killed = std::system(kill.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    runner_.join();
    return status_;
}

RealAgentRun::~RealAgentRun() { finish(); }

std::string RealAgentRun::output() const { return readAll(home() / "agent-output.log"); }

std::string RealAgentRun::ownLog() const {
    if (agent_.log.empty()) return output();
    const auto star = agent_.log.find('*');
    if (star == std::string::npos) return readAll(home() / agent_.log);
    std::string text;
    std::error_code error;
    const auto folder = home() / agent_.log.substr(0, star);
    const auto rest = agent_.log.substr(star + 2);
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (rest != "*") {
            text += readAll(entry.path() / rest);
            continue;
        }
        for (const auto& file : fs::directory_iterator(entry.path(), error))
            text += readAll(file.path());
    }
    return text;
}

std::vector<std::string> RealAgentRun::hookExitStatuses() const {
    std::vector<std::string> statuses;
    if (agent_.hookExit.empty()) return statuses;
    const auto log = ownLog();
    for (auto at = log.find(agent_.hookExit); at != std::string::npos;
         at = log.find(agent_.hookExit, at + 1)) {
        auto from = at + agent_.hookExit.size();
        auto to = log.find_first_not_of("-0123456789", from);
        statuses.push_back(log.substr(from, to == std::string::npos ? to : to - from));
    }
    return statuses;
}

std::vector<std::string> RealAgentRun::missingFromLog() const {
    const auto log = ownLog();
    std::vector<std::string> missing;
    for (const auto& line : agent_.hooksRan)
        if (log.find(expand(line)) == std::string::npos) missing.push_back(expand(line));
    return missing;
}

}  // namespace bellwick::test
