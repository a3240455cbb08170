// What the four system monitors cost on an idle machine: main-loop wake-ups, context
// switches and CPU time per minute, on the real adapters of this machine. The probe target
// is a loopback listener.
//
//   bench_monitors_footprint [--seconds N] [--wifi-connected]
//
// --wifi-connected stands in a Wi-Fi path that reports connected, so the latency probes run
// (against the loopback listener) even where this machine has no Wi-Fi.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "Units.h"
#include "monitors/BatteryMonitor.h"
#include "monitors/CPUMonitor.h"
#include "monitors/USBMonitor.h"
#include "monitors/WiFiMonitor.h"
#include "platform/linux/LinuxMonitorAdapters.h"
#include "platform/linux/files/PosixFiles.h"
#include "platform/linux/session/QtMainQueue.h"
#include "settings/SettingsStore.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"
#include "support/RecordingSoundRequests.h"

namespace {

using namespace bellwick;

// Counts every task the main loop runs for the monitors and their adapters.
class CountingQueue final : public MainQueue {
  public:
    explicit CountingQueue(MainQueue& inner) : inner_(inner) {}
    void post(std::function<void()> task) override {
        // Counted when the task runs, not when it is queued, so a timer cancelled before it fires
        // adds nothing. The wrapper holds this, so the counting queue has to outlive the tasks it
        // was given.
        inner_.post([this, task = std::move(task)] {
            ++posts;
            task();
        });
    }
    TaskHandle postAfter(Duration delay, std::function<void()> task) override {
        return inner_.postAfter(delay, [this, task = std::move(task)] {
            ++timers;
            task();
        });
    }
    // One count for each firing, not for each timer set up: a repeat every 10 s adds 6 a minute.
    TaskHandle repeatEvery(Duration interval, std::function<void()> task) override {
        return inner_.repeatEvery(interval, [this, task = std::move(task)] {
            ++timers;
            task();
        });
    }
    TaskHandle repeatPreciselyEvery(Duration interval, std::function<void()> task) override {
        return inner_.repeatPreciselyEvery(interval, [this, task = std::move(task)] {
            ++timers;
            task();
        });
    }
    TaskHandle watchReadable(int fd, std::function<void()> task) override {
        return inner_.watchReadable(fd, [this, task = std::move(task)] {
            ++readable;
            task();
        });
    }
    long total() const { return posts + timers + readable; }

    std::atomic<long> posts{0};
    long timers = 0;
    long readable = 0;

  private:
    MainQueue& inner_;
};

class StderrLog final : public Log {
  public:
    void write(std::string_view line) override {
        // A string_view needn't end in a null character, so the length goes along as the
        // precision, which printf takes as an int.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
};

class ConnectedPath final : public NetworkPath {
  public:
    // Reports connected once, from inside start, before start returns; nothing is kept, so cancel
    // has nothing to stop.
    void start(std::function<void(PathUpdate)> onUpdate) override { onUpdate({true, true}); }
    void cancel() override {}
};

struct Usage {
    double cpuMs = 0;
    long switches = 0;
    long mainThreadSwitches = 0;
};

// Totals since the process began, so a caller needs two of them and subtracts. getrusage with
// RUSAGE_SELF covers all threads; /proc/self/status gives the switches of the main thread alone,
// which sets the monitors' loop apart from helper threads.
Usage usageNow() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    Usage u;
    u.cpuMs = bench::milliseconds(r.ru_utime) + bench::milliseconds(r.ru_stime);
    u.switches = r.ru_nvcsw + r.ru_nivcsw;
    std::ifstream status("/proc/self/status");
    std::string line;
    // Two lines match, voluntary_ctxt_switches and nonvoluntary_ctxt_switches, and are added up;
    // stol skips the tab after the colon. With 120 and 5 the sum is 125.
    while (std::getline(status, line))
        if (line.find("ctxt_switches:") != std::string::npos)
            u.mainThreadSwitches += std::stol(line.substr(line.find(':') + 1));
    return u;
}

// Accepts and closes, so probes become ready at once.
int loopbackListener(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the kernel picks a free one at bind, and getsockname reads it back for
    // the caller; a fixed number could be taken already. On failure -1 comes back and port is left
    // alone.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0)
        return -1;
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    bool wifiConnected = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (!std::strcmp(argv[i], "--wifi-connected")) wifiConnected = true;
    }
    // --seconds takes the next argument and is ignored as the last one. A value that is zero,
    // negative or no number falls back to 60, which also keeps zero out of the division by seconds
    // below.
    if (seconds <= 0) seconds = 60;

    QCoreApplication app(argc, argv);
    QtMainQueue qtQueue;
    SystemClock clock;
    // Adapters, store and monitors get this wrapper rather than qtQueue, or their tasks would go
    // uncounted.
    CountingQueue queue(qtQueue);
    StderrLog log;

    int port = 0;
    int listener = loopbackListener(port);
    if (listener < 0) {
        std::fprintf(stderr, "no loopback listener\n");
        return 1;
    }
    // The listener's backlog is drained on the loop, outside the counted tasks.
    QSocketNotifier accepter(listener, QSocketNotifier::Read);
    long accepted = 0;
    QObject::connect(&accepter, &QSocketNotifier::activated, [&] {
        int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) close(c), ++accepted;
    });

    test::MemoryDefaults defaults;
    PosixFiles files;
    test::FakeLoginItem loginItem;
    test::RecordingAppPresence appPresence;
    SettingsStore store{SettingsPorts{defaults, queue, loginItem, appPresence, files, Resources{}}};
    test::RecordingSoundRequests player;

    LinuxMonitorAdapters adapters(queue, clock, log, "127.0.0.1", port);
    ConnectedPath connectedPath;
    NetworkPath& path =
        wifiConnected ? static_cast<NetworkPath&>(connectedPath) : *adapters.network;

    BatteryMonitor battery(store, player, *adapters.power);
    CPUMonitor cpu(store, player, *adapters.cpu, queue, clock);
    WiFiMonitor wifi(store, player, path, *adapters.probe, queue);
    USBMonitor usb(store, player, *adapters.usb, clock);

    // Start-up work (bus calls, first reads) is not what an idle minute costs.
    battery.start();
    cpu.start();
    wifi.start();
    usb.start();
    long startTasks = 0;
    Usage before;
    // The baseline is taken one second after start-up and the loop ends seconds + 1 s after it, so
    // the span between is the length asked for: with 60, from 1000 ms to 61000 ms.
    QTimer::singleShot(1000, [&] {
        startTasks = queue.total();
        before = usageNow();
    });
    QTimer::singleShot(static_cast<int>((seconds + 1) * 1000), &app, &QCoreApplication::quit);
    app.exec();
    // Read before the monitors stop, so that the cost of stopping them isn't counted.
    Usage after = usageNow();

    battery.stop();
    cpu.stop();
    wifi.stop();
    usb.stop();

    // Scales the span to a minute: a run of 30 s doubles its differences.
    double perMinute = 60.0 / seconds;
    std::printf("monitors footprint over %.0f s (%s Wi-Fi path%s)\n", seconds,
                wifiConnected ? "stand-in connected" : "this machine's",
                wifiConnected ? ", probes to loopback" : "");
    // The rate leaves out the tasks of the first second; the three counts in brackets are raw
    // totals with start-up included, so they needn't add up to the rate.
    std::printf(
        "  main-loop wake-ups:     %6.1f /min  (timers %ld, readable %ld, posts %ld in all)\n",
        static_cast<double>(queue.total() - startTasks) * perMinute, queue.timers, queue.readable,
        queue.posts.load());
    std::printf(
        "  context switches:       %6.1f /min  (all threads; main thread %.1f /min)\n",
        static_cast<double>(after.switches - before.switches) * perMinute,
        static_cast<double>(after.mainThreadSwitches - before.mainThreadSwitches) * perMinute);
    std::printf("  CPU time:               %6.2f ms/min\n",
                (after.cpuMs - before.cpuMs) * perMinute);
    // Both counts cover the whole run, first second included, and aren't scaled to a minute.
    std::printf("  probes accepted:        %ld; sound requests: %zu\n", accepted,
                player.requests.size());
    std::printf("  goal: <= 20 wake-ups and < 5 ms CPU a minute\n");
    close(listener);
    return 0;
}
