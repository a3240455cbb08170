#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AccessibleApp.h"
#include "support/QtLoop.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where the user starts "Add": the Sounds tab's "Add Sound", or the "Add" of the USB plug-in
// trigger's picker in either of its modes.
enum class From { soundsTab, singlePicker, multiPicker };

struct ImportCase {
    const char* name;
    const char* platformTheme;  // empty: Qt's own file dialog
    From from;
};

std::ostream& operator<<(std::ostream& out, const ImportCase& c) { return out << c.name; }

// The first import after a fresh start, as a user makes it in the real bellwick: "Add", the
// disclaimer accepted, a file chosen in the desktop's file dialog. With the GTK platform theme
// the dialog is GTK's own, run in GTK's loop while the disclaimer closes.
class FirstImportProcessTest : public ::testing::TestWithParam<ImportCase> {
  protected:
    void SetUp() override {
        ensureWidgetApplication();
        // A screen tall enough for GTK's own dialog: on shorter ones the app takes Qt's.
        app = std::make_unique<AccessibleApp>(QSize{1920, 1080});
        session = &app->session;
        a11y = &app->a11y;
        BELLWICK_REQUIRE_ACCESSIBLE_APP(*app);
    }

    AccessibleRef found(const AccessibleRef& from, const QString& role, const QString& name) {
        auto object = a11y->find(from, role, name);
        EXPECT_TRUE(object) << "no " << role.toStdString() << " named " << name.toStdString()
                            << " in\n"
                            << a11y->describe(from);
        return object.value_or(AccessibleRef{});
    }
    bool press(const AccessibleRef& object) {
        return a11y->doAction(object, {"Press", "Click", "Activate"});
    }

    // Puts the path into the open file dialog and opens it.
    void choose(const fs::path& file, bool gtk) {
        const QString title = GetParam().from == From::singlePicker ? QStringLiteral("Add Sound")
                                                                    : QStringLiteral("Add Sounds");
        if (!gtk) {
            auto dialog = a11y->waitFor(QStringLiteral("dialog"), title);
            ASSERT_TRUE(dialog) << session->output() << describeAll();
            // The name field has the focus, as it has for a user who starts typing.
            std::optional<AccessibleRef> field;
            ASSERT_TRUE(runQtLoopUntil([&] {
                for (const auto& node : a11y->descendants(*dialog))
                    if (a11y->roleName(node) == QStringLiteral("text") &&
                        a11y->has(node, AtspiState::focused))
                        field = node;
                return field.has_value();
            })) << a11y->describe(*dialog);
            ASSERT_TRUE(a11y->setText(*field, QString::fromStdString(file.string())));
            ASSERT_TRUE(press(found(*dialog, QStringLiteral("push button"), "Open")));
            return;
        }
        auto dialog = a11y->waitFor(QStringLiteral("file chooser"), title, 20s);
        ASSERT_TRUE(dialog) << session->output() << describeAll();
        ASSERT_TRUE(runQtLoopUntil([&] { return a11y->has(*dialog, AtspiState::showing); }));
        // A path typed into GTK's chooser opens its location field, as for a user.
        ASSERT_TRUE(a11y->typeText(QString::fromStdString(file.string())));
        std::optional<AccessibleRef> location;
        ASSERT_TRUE(runQtLoopUntil([&] {
            for (const auto& node : a11y->descendants(*dialog))
                if (a11y->roleName(node) == QStringLiteral("text") && a11y->name(node).isEmpty() &&
                    a11y->has(node, AtspiState::focused))
                    location = node;
            return location.has_value();
        })) << a11y->describe(*dialog);
        ASSERT_TRUE(a11y->pressKey(0xff0d));  // XK_Return
    }

    std::string describeAll() {
        std::string out;
        for (const auto& app : a11y->applications()) out += a11y->describe(app, 3);
        return out;
    }

    std::unique_ptr<AccessibleApp> app;
    AppSession* session = nullptr;
    AccessibilityBus* a11y = nullptr;
};

TEST_P(FirstImportProcessTest, TheChosenFileIsImportedAndTheAppKeepsRunning) {
    const ImportCase& c = GetParam();
    const bool gtk = std::string_view(c.platformTheme) == "gtk3";
    nlohmann::json defaults{{"agentAnnouncementShown", true}};
    const fs::path builtIn = fs::path(BELLWICK_SHARE_DIR) / "Sounds/Meme/Bruh.mp3";
    if (c.from == From::singlePicker) {
        // One sound chosen; an empty list would stand for the defaults, in shuffle.
        defaults["usbPlugSoundMode"] = "single";
        defaults["usbPlugSoundPaths"] = {builtIn.string()};
    }
    session->writeDefaults(defaults);
    const fs::path source = session->home() / "Downloads/Fanfare One.mp3";
    fs::create_directories(source.parent_path());
    {
        std::ifstream in(builtIn, std::ios::binary);
        ASSERT_TRUE(in) << "the built-in sounds are built";
        std::ofstream(source, std::ios::binary) << in.rdbuf();
    }
    if (gtk) {
        session->extraEnvironment["QT_QPA_PLATFORMTHEME"] = c.platformTheme;
        // GTK keeps the dialog's settings in memory: the private bus starts no dconf.
        session->extraEnvironment["GSETTINGS_BACKEND"] = "memory";
    }
    auto window = app->startAndOpenSettings();
    ASSERT_TRUE(window);
    const bool fromTab = c.from == From::soundsTab;
    ASSERT_TRUE(press(found(*window, QStringLiteral("page tab"), fromTab ? "Sounds" : "USB")));
    // The first "Add" on the page shown: the USB plug-in trigger's.
    std::optional<AccessibleRef> add;
    ASSERT_TRUE(runQtLoopUntil([&] {
        for (const auto& node : a11y->descendants(*window))
            if (a11y->roleName(node) == QStringLiteral("push button") &&
                a11y->name(node) == (fromTab ? "Add Sound" : "Add") &&
                a11y->has(node, AtspiState::showing)) {
                add = node;
                return true;
            }
        return false;
    })) << a11y->describe(*window);
    ASSERT_TRUE(press(*add));

    auto sheet =
        a11y->waitFor(QStringLiteral("dialog"), QStringLiteral("Before You Add Custom Sounds"));
    ASSERT_TRUE(sheet) << session->output();
    ASSERT_TRUE(press(found(*sheet, QStringLiteral("push button"), "I Understand & Agree")));
    choose(source, gtk);
    if (HasFatalFailure()) return;

    const fs::path imported =
        session->home() / ".local/share/Bellwick/CustomSounds/Fanfare One.mp3";
    EXPECT_TRUE(runQtLoopUntil([&] { return fs::exists(imported); }, 10s))
        << "nothing imported; the app said:\n"
        << session->output();
    EXPECT_TRUE(runQtLoopUntil(
        [&] {
            auto d = session->defaults();
            return d && d->value("customSoundDisclaimerAcknowledged", false);
        },
        5s));
    if (c.from != From::soundsTab) {
        // The single picker chose what was imported, the multi picker added it to its list; the
        // store saves it about a second later.
        EXPECT_TRUE(runQtLoopUntil(
            [&] {
                auto d = session->defaults();
                if (!d) return false;
                auto paths = d->value("usbPlugSoundPaths", nlohmann::json::array());
                if (c.from == From::singlePicker)
                    return paths == nlohmann::json::array({imported.string()});
                return !paths.empty() && paths.back() == imported.string();
            },
            5s))
            << session->defaults()
                   .value_or(nlohmann::json{})
                   .value("usbPlugSoundPaths", nlohmann::json{});
    }
    const auto ended = session->waitForExit(500ms);
    EXPECT_FALSE(ended) << "the app ended with status " << ended.value_or(0) << ":\n"
                        << session->output();
    // Still answering: the settings window is on the bus.
    EXPECT_TRUE(a11y->waitFor(QStringLiteral("frame"), QStringLiteral("Bellwick Settings")));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FirstImportProcessTest,
    ::testing::Values(ImportCase{"QtDialogFromTheSoundsTab", "", From::soundsTab},
                      ImportCase{"QtDialogFromASinglePicker", "", From::singlePicker},
                      ImportCase{"QtDialogFromAMultiPicker", "", From::multiPicker},
                      ImportCase{"GtkDialogFromTheSoundsTab", "gtk3", From::soundsTab},
                      ImportCase{"GtkDialogFromASinglePicker", "gtk3", From::singlePicker},
                      ImportCase{"GtkDialogFromAMultiPicker", "gtk3", From::multiPicker}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bellwick::test
