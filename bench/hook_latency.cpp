// Wall time of one hook call, for each agent's "needs you" (where it has one) and "done" event,
// side by side with doing nothing (/bin/true) and with the stock dbus-send posting the same signal;
// each agent's run against Claude Code's. Runs against a private dbus-daemon with one listener.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Units.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Rounds measured, unless the first argument gives another count.
constexpr int kDefaultRuns = 200;
// Rounds run before any timing is kept, so the cold caches of the first runs stay out of the
// figures. Failures and delivered signals of these rounds still count: with the default 200, each
// command runs 220 times.
constexpr int kWarmUp = 20;
// What each agent writes to the tool's standard input on its "needs you" and "done" events.
// The tool reads it only where the notification type decides (Claude Code, Gemini CLI, Qwen
// Code); the others get it all the same.
const std::string kClaudeNeedsYou =
    R"({"session_id":"9a1c","transcript_path":"/home/u/.claude/projects/p/9a1c.jsonl",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Notification",)"
    R"("message":"Claude needs your permission to use Bash","notification_type":"permission_prompt"})";
const std::string kClaudeDone =
    R"({"session_id":"9a1c","transcript_path":"/home/u/.claude/projects/p/9a1c.jsonl",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Stop","stop_hook_active":false})";
const std::string kCodexNeedsYou =
    R"({"session_id":"019a","transcript_path":"/home/u/.codex/sessions/2026/01/01/r.jsonl",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"PermissionRequest","model":"gpt-5-codex",)"
    R"("tool_name":"shell","tool_input":{"command":["touch","made"],"workdir":"/home/u/src/p"}})";
const std::string kCodexDone =
    R"({"session_id":"019a","transcript_path":"/home/u/.codex/sessions/2026/01/01/r.jsonl",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Stop","model":"gpt-5-codex",)"
    R"("stop_hook_active":false,"last_assistant_message":"Made the file."})";
const std::string kGeminiNeedsYou =
    R"({"session_id":"4f2e","transcript_path":"/home/u/.gemini/tmp/p/chats/4f2e.json",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Notification","timestamp":"2026-01-01T00:00:00Z",)"
    R"("notification_type":"ToolPermission","message":"Tool Confirm Shell Command requires execution",)"
    R"("details":{"type":"exec","title":"Confirm Shell Command","command":"touch made"}})";
const std::string kGeminiDone =
    R"({"session_id":"4f2e","transcript_path":"/home/u/.gemini/tmp/p/chats/4f2e.json",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"AfterAgent","timestamp":"2026-01-01T00:00:09Z",)"
    R"("prompt":"make a file","prompt_response":"Made the file.","stop_hook_active":false})";
const std::string kQwenNeedsYou =
    R"({"session_id":"7d3b","transcript_path":"/home/u/.qwen/projects/p/chats/7d3b.jsonl",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Notification",)"
    R"("message":"Qwen Code needs your permission to use run_shell_command",)"
    R"("notification_type":"permission_prompt"})";
const std::string kQwenDone =
    R"({"session_id":"7d3b","transcript_path":"/home/u/.qwen/projects/p/chats/7d3b.jsonl",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Stop","stop_hook_active":false})";
const std::string kCopilotNeedsYou =
    R"({"timestamp":1767225600000,"cwd":"/home/u/src/p","sessionId":"c0p1",)"
    R"("notificationType":"permission_prompt","message":"Allow shell command: touch made?"})";
const std::string kCopilotDone =
    R"({"timestamp":1767225609000,"cwd":"/home/u/src/p","sessionId":"c0p1","stopReason":"end_turn"})";

// The message holds a closing parenthesis followed by a quote, in "1 tool(s)", which would end a
// raw string with no delimiter. That one piece therefore uses the delimiter json; its neighbours
// have no such pair of characters.
const std::string kDroidNeedsYou =
    R"({"session_id":"aa65","transcript_path":"/home/u/.factory/sessions/-home-u-src-p/aa65.jsonl",)"
    R"("cwd":"/home/u/src/p","permission_mode":"off","hook_event_name":"Notification",)"
    R"json("message":"Factory CLI needs permission to execute 1 tool(s)",)json"
    R"("notification_type":"permission_prompt"})";
const std::string kDroidDone =
    R"({"session_id":"aa65","transcript_path":"/home/u/.factory/sessions/-home-u-src-p/aa65.jsonl",)"
    R"("cwd":"/home/u/src/p","permission_mode":"off","hook_event_name":"Stop",)"
    R"("message_id":"903f","stop_hook_active":false,"tool_execution_count":0,"elapsed_time":2709})";
const std::string kClineDone =
    R"({"clineVersion":"","timestamp":"2026-01-01T00:00:09.000Z","taskId":"conv_1798","sessionContext":)"
    R"({"rootSessionId":"1798_bmrqp"},"workspaceRoots":["/home/u/src/p"],"workspaceInfo":)"
    R"({"rootPath":"/home/u/src/p","hint":"project"},"userId":"unknown","agent_id":"agent_dd75",)"
    R"("parent_agent_id":null,"hookName":"agent_end","iteration":2,"turn":{"outputText":)"
    R"("Made the file.","status":"completed"},"taskComplete":{"taskMetadata":{}}})";

// One agent's hook call per event. The plugins of OpenCode and Kilo CLI and pi's extension start
// the tool with its standard input ignored: no input. pi and Cline CLI have no "needs you".
struct AgentRun {
    const char* agent;
    const char* needsYouWord;  // the word its "needs you" hook passes; none without one
    const std::string* needsYouInput;
    const std::string* doneInput;
};
// Claude Code has to stay first: main takes the first row's place as the reference of every ratio.
// The order also sets the index of each contender, and main walks this table and its places by the
// same index at the end.
const AgentRun kAgents[] = {
    {"claude", "notification", &kClaudeNeedsYou, &kClaudeDone},
    {"codex", "needs_you", &kCodexNeedsYou, &kCodexDone},
    {"gemini", "notification", &kGeminiNeedsYou, &kGeminiDone},
    {"qwen", "notification", &kQwenNeedsYou, &kQwenDone},
    {"copilot", "needs_you", &kCopilotNeedsYou, &kCopilotDone},
    {"opencode", "needs_you", nullptr, nullptr},
    {"droid", "notification", &kDroidNeedsYou, &kDroidDone},
    {"kilo", "needs_you", nullptr, nullptr},
    {"pi", nullptr, nullptr, nullptr},
    {"cline", nullptr, nullptr, &kClineDone},
};

struct Daemon {
    pid_t pid = -1;
    std::string address;
};

// Starts a bus daemon on a socket in the given directory and learns that it is ready by reading
// the address it prints: it writes that to descriptor 1, which is the write end of a pipe here.
// --nofork keeps the spawned pid the daemon's own, so main can end it and wait for it.
Daemon startDaemon(const fs::path& dir) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string listen = "--address=unix:path=" + (dir / "bus").string();
    const char* argv[] = {"dbus-daemon",       "--session",    "--nofork", "--nopidfile",
                          "--print-address=1", listen.c_str(), nullptr};
    Daemon daemon;
    const int spawned = posix_spawnp(&daemon.pid, "dbus-daemon", &actions, nullptr,
                                     const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before the loop reads: otherwise a daemon that
    // dies without printing would never give an end of file, and the loop would sit out the full
    // ten seconds.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }
    char chunk[512];
    while (daemon.address.find('\n') == std::string::npos) {
        pollfd entry{out[0], POLLIN, 0};
        if (poll(&entry, 1, 10000) <= 0) break;
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0) break;
        daemon.address.append(chunk, static_cast<std::size_t>(got));
    }
    close(out[0]);
    daemon.address.resize(std::min(daemon.address.find('\n'), daemon.address.size()));
    return daemon;
}

// One run: spawn, wait; wall and CPU (user + system) time in milliseconds, negative when it
// failed.
struct Timing {
    double wall = -1;
    double cpu = -1;
};

// Runs one command to its end and measures it from just before the spawn until it has been reaped,
// so process creation, loading and exit are all in the wall time. args[0] has to be a path, as
// posix_spawn does no PATH search, and env is the child's whole environment. A run that can't be
// spawned, is killed or exits with other than 0 gives the negative Timing.
Timing timeRun(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string* input) {
    int in[2] = {-1, -1};
    if (input != nullptr) {
        if (pipe2(in, O_CLOEXEC) != 0) return {};
        // Written before the child exists, so feeding the input isn't part of the timed span. That
        // works only while the text fits the pipe's buffer: a longer one would block here with no
        // reader. The inputs above are a few hundred bytes; a Linux pipe holds 64 KiB by default.
        if (write(in[1], input->data(), input->size()) != static_cast<ssize_t>(input->size())) {
            return {};
        }
        // With no writer left, the child reads the text and then an end of file; with this end
        // open, a command that reads to the end would hang.
        close(in[1]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argCopies = args;
    std::vector<char*> argv;
    argv.reserve(argCopies.size() + 1);
    for (auto& arg : argCopies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopies = env;
    std::vector<char*> envp;
    envp.reserve(envCopies.size() + 1);
    for (auto& entry : envCopies) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    int status = 0;
    rusage usage{};
    // wait4 rather than waitpid, for the CPU time of this one child. It is skipped when the spawn
    // failed: pid could still be -1, which means any child, and the wait would then block on the
    // dbus-daemon.
    if (spawned == 0) wait4(pid, &status, 0, &usage);
    const auto end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (input != nullptr) close(in[0]);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            bellwick::bench::milliseconds(usage.ru_utime) +
                bellwick::bench::milliseconds(usage.ru_stime)};
}

// One command of the comparison and its results. times holds the wall times of good runs only, for
// the percentiles; byRun has one entry per measured round, so the same index means the same round
// in each contender; failures counts the warm-up too.
struct Contender {
    std::string label;
    std::vector<std::string> args;
    const std::string* input;
    std::vector<double> times;
    int failures = 0;
    std::vector<Timing> byRun;  // after the warm-up, failures included
};

// The value at the nearest rank of the sorted copy, without interpolation; 0 for no values. With
// 200 values, 0.5 gives lround(99.5) = 100, the 101st smallest, 0.9 gives lround(179.1) = 179, and
// 0.0 gives the minimum.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
    return values[index];
}

// Reads everything the listener got; the count shows the signals really went through.
int drain(sd_bus* listener) {
    int got = 0;
    for (;;) {
        sd_bus_message* message = nullptr;
        const int r = sd_bus_process(listener, &message);
        if (r < 0) break;
        if (message != nullptr) {
            if (sd_bus_message_is_signal(message, nullptr, "needs_you") > 0 ||
                sd_bus_message_is_signal(message, nullptr, "done") > 0)
                ++got;
            sd_bus_message_unref(message);
        }
        // Waits only when there was nothing to process, up to 200,000 microseconds, for signals
        // still on their way. A drain therefore normally ends 0.2 s after the last traffic,
        // outside the timed runs.
        if (r == 0 && sd_bus_wait(listener, 200000) <= 0) break;
    }
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that isn't a number, 0 and negative counts all become one round.
    const int kRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    signal(SIGPIPE, SIG_IGN);
    char dirTemplate[] = "/tmp/bellwick-bench-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) return 1;
    const fs::path dir = dirTemplate;
    Daemon daemon = startDaemon(dir);
    if (daemon.address.empty()) {
        std::fprintf(stderr, "cannot start dbus-daemon\n");
        return 1;
    }

    sd_bus* listener = nullptr;
    // Address and client mode have to be set before the start; client mode makes the connection
    // register with the daemon, which must come before other traffic. The match has no callback,
    // so matching signals come out of sd_bus_process in drain. It is added before the first run,
    // so that no signal is posted before the listener has asked for it.
    if (sd_bus_new(&listener) < 0 || sd_bus_set_address(listener, daemon.address.c_str()) < 0 ||
        sd_bus_set_bus_client(listener, 1) < 0 || sd_bus_start(listener) < 0 ||
        sd_bus_add_match(listener, nullptr, "type='signal',path='/com/bellwick/agent'", nullptr,
                         nullptr) < 0) {
        std::fprintf(stderr, "cannot listen on the private bus\n");
        return 1;
    }

    const std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + daemon.address,
                                          "HOME=" + dir.string(), "PATH=/usr/bin:/bin"};
    // The places of these three are fixed: index 2 is read below as dbus-send, the posted count
    // leaves out the first two, and /bin/true at index 0 is what lets Place use 0 for none.
    std::vector<Contender> contenders = {
        {"/bin/true", {"/bin/true"}, nullptr, {}, 0, {}},
        {"bellwick-hook Claude (start-up only)",
         {BELLWICK_HOOK_PATH, "Claude"},
         nullptr,
         {},
         0,
         {}},
        {"dbus-send --session --type=signal",
         {"/usr/bin/dbus-send", "--session", "--type=signal", "/com/bellwick/agent",
          "com.bellwick.agent.claude.needs_you"},
         nullptr,
         {},
         0,
         {}},
    };
    // Each agent's contenders: its "needs you" (where it has one), then its "done".
    struct Place {
        std::size_t needsYou = 0;  // 0: none
        std::size_t done = 0;
    };
    std::vector<Place> places;
    for (const auto& run : kAgents) {
        Place place;
        for (const bool needsYou : {true, false}) {
            if (needsYou && run.needsYouWord == nullptr) continue;
            // The index is taken just before the entry is appended, so it is the entry's own. The
            // claude row gets 3 and 4, codex 5 and 6; pi, with no "needs you", keeps 0 there and
            // gets 19 for "done".
            const char* word = needsYou ? run.needsYouWord : "done";
            (needsYou ? place.needsYou : place.done) = contenders.size();
            contenders.push_back({std::string("bellwick-hook ") + run.agent + " " + word,
                                  {BELLWICK_HOOK_PATH, run.agent, word},
                                  needsYou ? run.needsYouInput : run.doneInput,
                                  {},
                                  0,
                                  {}});
        }
        places.push_back(place);
    }
    const Place claude = places.front();
    // A fresh order each round: no contender always follows the heavy dbus-send.
    std::vector<std::size_t> order(contenders.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::mt19937 shuffle(7);
    // Compared at the end with the number of posts expected: 21 contenders less 2, over 220
    // rounds, make 4180 by default.
    int delivered = 0;
    for (int run = 0; run < kWarmUp + kRuns; ++run) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const std::size_t i : order) {
            auto& contender = contenders[i];
            const Timing timing = timeRun(contender.args, env, contender.input);
            if (timing.wall < 0) ++contender.failures;
            if (run < kWarmUp) continue;
            // Failures go in as well: leaving one out would shift the later rounds of this
            // contender against the others, and ratio pairs them by index.
            contender.byRun.push_back(timing);
            if (timing.wall >= 0) contender.times.push_back(timing.wall);
        }
        // Emptied every 20 rounds, between timed runs, so signals don't pile up for the listener
        // through the whole benchmark. Twenty rounds of 19 posting commands make 380.
        if (run % 20 == 0) delivered += drain(listener);
    }
    delivered += drain(listener);

    std::printf("hook latency, %d interleaved runs each (after %d warm-up), wall ms per run\n",
                kRuns, kWarmUp);
    std::printf("%-36s %8s %8s %8s %8s\n", "command", "median", "p90", "min", "fails");
    for (const auto& contender : contenders) {
        std::printf("%-36s %8.3f %8.3f %8.3f %8d\n", contender.label.c_str(),
                    percentile(contender.times, 0.5), percentile(contender.times, 0.9),
                    percentile(contender.times, 0.0), contender.failures);
    }
    auto median = [&](std::size_t i) { return percentile(contenders[i].times, 0.5); };
    const double send = median(2);
    const double claudeNeedsYou = median(claude.needsYou);
    std::printf("hook median / dbus-send median = %.2f (goal <= 0.70)\n",
                send > 0 ? claudeNeedsYou / send : 0);
    // Every agent's run against Claude Code's for the same event: the median of the ratios
    // within one interleaved round, which a busy machine slows alike, of wall and of CPU time.
    auto ratio = [&](std::size_t agent, std::size_t claude, double Timing::*figure) {
        std::vector<double> ratios;
        for (int run = 0; run < kRuns; ++run) {
            // figure picks wall or cpu, of the same round for both. A failed run is -1 and drops
            // the pair; a Claude Code time of 0 drops it too, as it would be the divisor.
            const double mine = contenders[agent].byRun[run].*figure;
            const double theirs = contenders[claude].byRun[run].*figure;
            if (mine >= 0 && theirs > 0) ratios.push_back(mine / theirs);
        }
        return percentile(ratios, 0.5);
    };
    std::printf("%-20s %16s %16s %16s %16s\n", "agent / claude", "needs you wall", "needs you cpu",
                "done wall", "done cpu");
    for (std::size_t a = 0; a < std::size(kAgents); ++a) {
        const Place& place = places[a];
        std::printf("%-20s", kAgents[a].agent);
        if (place.needsYou != 0)
            std::printf(" %16.2f %16.2f", ratio(place.needsYou, claude.needsYou, &Timing::wall),
                        ratio(place.needsYou, claude.needsYou, &Timing::cpu));
        else
            std::printf(" %16s %16s", "-", "-");
        std::printf(" %16.2f %16.2f\n", ratio(place.done, claude.done, &Timing::wall),
                    ratio(place.done, claude.done, &Timing::cpu));
    }
    std::printf("(goal <= 1.00 for each agent, within noise)\n");
    // All but /bin/true and the start-up-only run post one signal each.
    std::printf("signals delivered to the listener: %d of %d posted\n", delivered,
                static_cast<int>(contenders.size() - 2) * (kWarmUp + kRuns));

    // The listener leaves while the daemon still runs; the daemon is then ended and reaped before
    // the directory that holds its socket goes.
    sd_bus_flush_close_unref(listener);
    kill(daemon.pid, SIGTERM);
    waitpid(daemon.pid, nullptr, 0);
    fs::remove_all(dir);
    return 0;
}
