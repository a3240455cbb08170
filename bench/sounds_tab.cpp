// The Sounds tab with a large library: 1,000 custom sounds on a temp HOME, the app's own
// services and built-in sounds. Prints figures; asserts nothing.
//
//   bench_sounds_tab [runs=20]
//
// Goals: the tab shown (built, laid out, painted) within 50 ms; a typed character to the
// filtered list painted within 16 ms; the main thread never stalls over 50 ms while 20 files
// are imported through "Add Sound".

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GuardedMain.h"
#include "platform/Defaults.h"
#include "qt/UiServices.h"
#include "shell/Services.h"
#include "sounds/SoundLibrary.h"
#include "support/TempDir.h"
#include "ui/controls/SearchBar.h"
#include "ui/sheets/DisclaimerSheet.h"
#include "ui/tabs/AgentsTab.h"
#include "ui/tabs/SoundListView.h"
#include "ui/tabs/SoundsTab.h"

namespace {

namespace fs = std::filesystem;
using bellwick::test::TempDir;

// A silent 16-bit stereo WAV of the given length: the size of a short voice clip.
void writeWav(const fs::path& path, double seconds) {
    // Each frame takes 4 bytes, two channels of 16 bits. So 0.5 s gives 22,050 frames and 88,200
    // bytes, and 3 s gives 529,200 bytes.
    const std::uint32_t rate = 44100, bytes = std::uint32_t(seconds * rate) * 4;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the value's bytes as they lie in memory. WAV fields are little-endian, so
    // this relies on a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    std::vector<char> zeros(bytes);
    out.write(zeros.data(), bytes);
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Takes a copy to sort, and needs at least one sample. With an even count the median is the upper
// of the two middle values: for 20 samples, index 10. The verdict goes by the worst sample first,
// so one slow run turns "met" into "median met".
void report(const char* what, std::vector<double> v, double goal) {
    std::sort(v.begin(), v.end());
    const double median = v[v.size() / 2], worst = v.back();
    std::printf("%-44s median %7.2f ms  worst %7.2f ms  goal %5.0f ms  %s\n", what, median, worst,
                goal, worst <= goal ? "met" : (median <= goal ? "median met" : "MISSED"));
}

// Keeps the main thread's events running until done() holds or the limit passes. It doesn't tell
// the caller which happened. With a condition that is never true it serves as a fixed wait that
// still handles events.
void runUntil(const std::function<bool()>& done, int limitMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

static int runBenchmark(int argc, char** argv) {
    // Text that isn't a number reads as 0 and is raised to 1, so the sample lists handed to
    // report() are never empty.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    TempDir home;
    // The environment has to be in place before QApplication and the services are built. An XDG
    // folder left set would take precedence over HOME under the XDG rules and could lead to the
    // user's real files.
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    bellwick::Services services([] {});
    bellwick::UiServices& ui = services.ui();

    const fs::path custom = ui.library.directory();
    const fs::path source = home.path() / "clip.wav";
    writeWav(source, 0.5);
    // The names run from 1000 to 1999, all four digits. The text typed later, "sound 15", occurs
    // in exactly 100 of them, 1500 to 1599.
    for (int i = 0; i < 1000; ++i)
        fs::copy_file(source, custom / ("custom sound " + std::to_string(1000 + i) + ".wav"));
    ui.library.reload();
    runUntil([&] { return ui.library.customSounds().size() == 1000; });
    std::printf("library: %zu custom sounds, %zu built-in categories\n",
                ui.library.customSounds().size(), ui.library.visibleBundledSounds().size());

    // Shown: built, laid out and painted, as the window does on a tab switch.
    std::vector<double> show;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // A new tab each time puts construction inside the figure. repaint() draws before it
        // returns, where update() would only queue the painting and the timer would miss it.
        auto* tab = new bellwick::SoundsTab(ui);
        tab->resize(600, 460);
        tab->show();
        tab->repaint();
        show.push_back(ms(t));
        delete tab;
        // Events still queued from this round run here, outside the timer, so they aren't charged
        // to the next one.
        QApplication::processEvents();
    }

    bellwick::SoundsTab tab(ui);
    tab.resize(600, 460);
    tab.show();
    runUntil([] { return false; }, 200);
    QLineEdit& field = tab.searchBar().field();
    std::vector<double> keystroke;
    const QString typed = QStringLiteral("sound 15");
    // The default 20 runs make 5 rounds. Each has 8 typed characters and 8 deletions, so 80
    // samples in all.
    for (int r = 0; r < std::max(1, runs / 4); ++r) {
        field.clear();
        tab.repaint();
        for (QChar c : typed) {
            QElapsedTimer t;
            t.start();
            // QLineEdit inserts the event's text, so the key code can stay 0. sendEvent() delivers
            // at once, and the field has handled the key before the repaint.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&field, &press);
            tab.repaint();
            keystroke.push_back(ms(t));
        }
        for (int i = 0; i < typed.size(); ++i) {
            QElapsedTimer t;
            t.start();
            // A deletion is recognised by its key code and needs no text. These samples join the
            // typed ones, as the list has to be refiltered and painted here too.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(&field, &press);
            tab.repaint();
            keystroke.push_back(ms(t));
        }
    }

    // Twenty half-megabyte files through "Add Sound" while a 4 ms timer measures the gaps.
    std::vector<fs::path> files;
    for (int i = 0; i < 20; ++i) {
        files.push_back(home.path() / ("new clip " + std::to_string(i) + ".wav"));
        writeWav(files.back(), 3.0);
    }
    ui.defaults.set(std::string(bellwick::DisclaimerSheet::acknowledgedKey), true);
    // Stands in for the file dialog and returns the list at once. It holds a reference, so the
    // list must outlive every call.
    ui.chooseAudioFiles = [&files](const bellwick::AudioFileRequest&) { return files; };
    QElapsedTimer sinceTick, total;
    double worstGap = 0;
    QTimer ticker;
    ticker.setInterval(4);
    // Ticks arrive only when the main thread gets back to its event loop. An idle loop shows gaps
    // of about 4 ms, while a handler that blocks for 60 ms shows one of at least 60.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double gap = ms(sinceTick);
        worstGap = std::max(worstGap, gap);
        sinceTick.restart();
    });
    ticker.start();
    sinceTick.start();
    total.start();
    tab.addSoundButton().click();
    // Both conditions are needed: the import has ended and the library has taken in all 20 files,
    // 1,000 + 20.
    runUntil([&] { return !tab.isImporting() && ui.library.customSounds().size() == 1020; });
    runUntil([] { return false; }, 300);  // the last scans
    // The fixed 300 ms wait above is part of the total and is taken off again.
    const double importMs = ms(total) - 300;
    // Counts the stretch since the last tick too, which no later tick will close.
    worstGap = std::max(worstGap, ms(sinceTick));
    ticker.stop();

    // The Agents tab, with both agents off and with both on (four sound blocks over the same
    // library).
    std::vector<double> agentsOff, agents;
    // Even passes have both agents off and odd ones both on. The default gives 10 passes, five
    // samples for each case.
    for (int r = 0; r < 2 * std::max(1, runs / 4); ++r) {
        const bool on = r % 2 == 1;
        ui.store.claudeAgentEnabled = on;
        ui.store.codexAgentEnabled = on;
        QElapsedTimer t;
        t.start();
        auto* page = new bellwick::AgentsTab(ui);
        page->resize(600, 460);
        page->show();
        page->repaint();
        (on ? agents : agentsOff).push_back(ms(t));
        delete page;
        QApplication::processEvents();
    }

    report("Sounds tab shown (1,000 custom sounds)", show, 50);
    report("Agents tab shown, both agents off", agentsOff, 30);
    report("Agents tab shown, both agents on", agents, 30);
    report("typed character to filtered list painted", keystroke, 16);
    std::printf("%-44s %7.1f ms for all, worst main-thread gap %.1f ms  goal 50 ms  %s\n",
                "20 files imported through \"Add Sound\"", importMs, worstGap,
                worstGap <= 50 ? "met" : "MISSED");
    std::printf("custom sounds now: %zu, rows bound on screen: %zu\n",
                ui.library.customSounds().size(), tab.list().visibleRows().size());
    return 0;
}

int main(int argc, char** argv) { return bellwick::bench::guardedMain(argc, argv, runBenchmark); }
