// Wall time of one hook call, side by side with doing nothing (/bin/true) and with the stock
// dbus-send posting the same signal. Runs against a private dbus-daemon with one listener.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 200;
constexpr int kWarmUp = 20;
const std::string kInput =
    R"({"session_id":"9a1c","transcript_path":"/home/u/.claude/projects/p/9a1c.jsonl",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Notification",)"
    R"("message":"Claude needs your permission to use Bash","notification_type":"permission_prompt"})";
const std::string kGeminiInput =
    R"({"session_id":"4f2e","transcript_path":"/home/u/.gemini/tmp/p/chats/4f2e.json",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Notification","timestamp":"2026-01-01T00:00:00Z",)"
    R"("notification_type":"ToolPermission","message":"Tool Confirm Shell Command requires execution",)"
    R"("details":{"type":"exec","title":"Confirm Shell Command","command":"touch made"}})";

struct Daemon {
    pid_t pid = -1;
    std::string address;
};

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

// One run: spawn, wait, wall time in milliseconds; negative when it failed.
double timeRun(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string* input) {
    int in[2] = {-1, -1};
    if (input != nullptr) {
        if (pipe2(in, O_CLOEXEC) != 0) return -1;
        if (write(in[1], input->data(), input->size()) != static_cast<ssize_t>(input->size())) {
            return -1;
        }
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
    std::vector<char*> argv;
    std::vector<std::string> argCopies = args;
    for (auto& arg : argCopies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopies = env;
    std::vector<char*> envp;
    for (auto& entry : envCopies) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    const auto end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (input != nullptr) close(in[0]);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Contender {
    const char* label;
    std::vector<std::string> args;
    const std::string* input;
    std::vector<double> times;
    int failures = 0;
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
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
            if (sd_bus_message_is_signal(message, nullptr, "needs_you") > 0) ++got;
            sd_bus_message_unref(message);
        }
        if (r == 0 && sd_bus_wait(listener, 200000) <= 0) break;
    }
    return got;
}

}  // namespace

int main() {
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
    if (sd_bus_new(&listener) < 0 || sd_bus_set_address(listener, daemon.address.c_str()) < 0 ||
        sd_bus_set_bus_client(listener, 1) < 0 || sd_bus_start(listener) < 0 ||
        sd_bus_add_match(listener, nullptr, "type='signal',path='/com/bellwick/agent'", nullptr,
                         nullptr) < 0) {
        std::fprintf(stderr, "cannot listen on the private bus\n");
        return 1;
    }

    const std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + daemon.address,
                                          "HOME=" + dir.string(), "PATH=/usr/bin:/bin"};
    std::vector<Contender> contenders = {
        {"/bin/true", {"/bin/true"}, nullptr, {}, 0},
        {"bellwick-hook Claude (start-up only)", {BELLWICK_HOOK_PATH, "Claude"}, nullptr, {}, 0},
        {"bellwick-hook claude notification",
         {BELLWICK_HOOK_PATH, "claude", "notification"},
         &kInput,
         {},
         0},
        {"bellwick-hook gemini notification",
         {BELLWICK_HOOK_PATH, "gemini", "notification"},
         &kGeminiInput,
         {},
         0},
        {"bellwick-hook qwen notification",
         {BELLWICK_HOOK_PATH, "qwen", "notification"},
         &kInput,
         {},
         0},
        {"bellwick-hook copilot needs_you",
         {BELLWICK_HOOK_PATH, "copilot", "needs_you"},
         nullptr,
         {},
         0},
        {"bellwick-hook opencode needs_you",
         {BELLWICK_HOOK_PATH, "opencode", "needs_you"},
         nullptr,
         {},
         0},
        {"dbus-send --session --type=signal",
         {"/usr/bin/dbus-send", "--session", "--type=signal", "/com/bellwick/agent",
          "com.bellwick.agent.claude.needs_you"},
         nullptr,
         {},
         0},
    };
    int delivered = 0;
    for (int run = 0; run < kWarmUp + kRuns; ++run) {
        for (auto& contender : contenders) {
            const double ms = timeRun(contender.args, env, contender.input);
            if (ms < 0) {
                ++contender.failures;
            } else if (run >= kWarmUp) {
                contender.times.push_back(ms);
            }
        }
        if (run % 20 == 0) delivered += drain(listener);
    }
    delivered += drain(listener);

    std::printf("hook latency, %d interleaved runs each (after %d warm-up), wall ms per run\n",
                kRuns, kWarmUp);
    std::printf("%-36s %8s %8s %8s %8s\n", "command", "median", "p90", "min", "fails");
    for (const auto& contender : contenders) {
        std::printf("%-36s %8.3f %8.3f %8.3f %8d\n", contender.label,
                    percentile(contender.times, 0.5), percentile(contender.times, 0.9),
                    percentile(contender.times, 0.0), contender.failures);
    }
    const double hook = percentile(contenders[2].times, 0.5);
    const double send = percentile(contenders.back().times, 0.5);
    std::printf("hook median / dbus-send median = %.2f (goal <= 0.70)\n",
                send > 0 ? hook / send : 0);
    // The agents added after Claude and Codex: each run costs no more than Claude's.
    for (std::size_t i = 3; i + 1 < contenders.size(); ++i) {
        const double agent = percentile(contenders[i].times, 0.5);
        std::printf("%s median / claude median = %.2f (goal <= 1.00, +-0.05 is noise)\n",
                    contenders[i].label, hook > 0 ? agent / hook : 0);
    }
    // Every contender but /bin/true and the start-up-only run posts one needs_you signal.
    std::printf("signals delivered to the listener: %d of %d posted\n", delivered,
                static_cast<int>(contenders.size() - 2) * (kWarmUp + kRuns));

    sd_bus_flush_close_unref(listener);
    kill(daemon.pid, SIGTERM);
    waitpid(daemon.pid, nullptr, 0);
    fs::remove_all(dir);
    return 0;
}
