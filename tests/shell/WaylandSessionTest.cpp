// The real bellwick on a Wayland desktop: sway, with waybar's tray as the panel. Its tray item
// registers with waybar's watcher, its menu (read over dbusmenu, as waybar reads it) opens the
// settings window on sway, a hook's sound reaches a null sink, and the parts that only X11
// has stay quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "AppSession.h"
#include "PrivateDesktop.h"
#include "SwayDesktop.h"
#include "TrayMenuReader.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kToneHz = 700;

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the tone sounded, loud and clear, in some 40 ms of the recording.
bool toneHeard(const std::vector<std::int16_t>& stereo) {
    const auto left = leftChannel(stereo);
    const std::size_t window = MonitorRecorder::rate / 25;
    for (std::size_t from = 0; from + window <= left.size(); from += window)
        if (rms(left, from, window) > 1000 && tonePower(left, from, window, kToneHz) >
                                                  20 * tonePower(left, from, window, 2 * kToneHz))
            return true;
    return false;
}

TEST(WaylandSessionTest, OnSwayTheTrayItemRegistersItsMenuOpensTheWindowAndAHookIsHeard) {
    ensureWidgetApplication();
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs PULSE_SERVER (scripts/test.sh)";
    ASSERT_TRUE(haveFfmpeg()) << "needs ffmpeg for the tone (scripts/deps.sh)";
    SwayDesktop desktop;
    ASSERT_EQ(desktop.error(), "") << "sway and waybar come with scripts/deps.sh test";

    TempDir home;
    const auto tone = home / "tones/needs-you.wav";
    ASSERT_TRUE(makeTone(tone, kToneHz, 0.6));
    PrivateSink sink;
    ASSERT_TRUE(sink.ok());
    MonitorRecorder recorder{sink.monitor()};
    ASSERT_TRUE(recorder.start());
    auto defaults = agentsOnlyDefaults();
    defaults.update({{"claudeAgentEnabled", true},
                     {"claudeNeedsYouSoundMode", "single"},
                     {"claudeNeedsYouSoundPaths", {tone.string()}}});
    home.write(".config/bellwick/defaults.json", defaults.dump());
    auto env = desktop.environment(home.path());
    env["PULSE_SERVER"] = std::getenv("PULSE_SERVER");
    env["PULSE_SINK"] = sink.name();
    ChildProcess app(desktop.command(BELLWICK_APP_PATH), env, home / "app.log");
    const auto output = [&] { return readAll(home / "app.log") + desktop.log(); };

    // Waybar lists the item as its bus name and object path.
    ASSERT_TRUE(runQtLoopUntil([&] { return !desktop.registeredItems().isEmpty(); }, 20s))
        << output();
    const auto item = desktop.registeredItems().front();
    EXPECT_TRUE(item.endsWith(QStringLiteral("/StatusNotifierItem"))) << item.toStdString();
    TrayMenuReader tray(desktop.bus(), item.section(QLatin1Char('/'), 0, 0));
    EXPECT_EQ(tray.itemProperty(QStringLiteral("Title")).toString(), "Bellwick");

    const auto settings = tray.entry(QStringLiteral("Settings..."));
    ASSERT_TRUE(settings) << output();
    tray.click(settings->id);
    const auto shown = [&] {
        const auto titles = desktop.windowTitles();
        return std::find(titles.begin(), titles.end(), "Bellwick Settings") != titles.end();
    };
    ASSERT_TRUE(runQtLoopUntil(shown, 15s)) << output();
    // Painted before the picture: its first frame follows the mapping closely.
    runQtLoopUntil([] { return false; }, 1s);
    EXPECT_TRUE(desktop.screenshot("wayland-settings-window"));

    // A hook's signal on the bus, as Claude Code's Notification hook sends it.
    const auto mark = recorder.mark();
    const std::string hook =
        "printf '%s' '{\"notification_type\": \"permission_prompt\"}' | "
        "DBUS_SESSION_BUS_ADDRESS='" +
        desktop.busAddress() + "' '" + BELLWICK_HOOK_PATH + "' claude notification";
    ASSERT_EQ(std::system(hook.c_str()), 0);
    bool heard = false;
    for (int wait = 0; wait < 20 && !heard; ++wait) {
        recorder.waitForSeconds(recorder.seconds() + 0.5, 2s);
        heard = toneHeard(recorder.since(mark));
    }
    EXPECT_TRUE(heard) << output();

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(15s), 0) << output();
    // The X11-only parts (the XEmbed tray watch, the taskbar hint) find no X display and say
    // nothing; neither does Qt.
    const auto log = readAll(home / "app.log");
    for (const char* word : {"xcb", "XEmbed", "X11", "arning", "rror", "qt."})
        EXPECT_EQ(log.find(word), std::string::npos) << word << " in:\n" << log;
}

}  // namespace
}  // namespace bellwick::test
