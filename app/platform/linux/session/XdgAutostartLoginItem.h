#pragma once

#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "platform/LoginItem.h"

namespace bellwick {

// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/bellwick.desktop.
// Enabled while the file exists and the desktop has not been told to skip it (Hidden=true,
// or GNOME's X-GNOME-Autostart-enabled=false).
class XdgAutostartLoginItem final : public LoginItem {
  public:
    XdgAutostartLoginItem(Files& files, const std::filesystem::path& configHome,
                          std::filesystem::path executable);

    bool registerItem() override;
    bool unregisterItem() override;
    LoginItemStatus status() const override;

    const std::filesystem::path& file() const { return file_; }

    // An entry that a build tree's bellwick wrote starts that build, and stops working once
    // the checkout moves. Run by an installed copy, this points such an entry, or one whose
    // program is gone, at this program instead, keeping every other line (a desktop's
    // Hidden=true among them). An entry of another installed copy is left alone. True when the
    // entry was rewritten.
    bool repointEntryFromBuildTree();

    // Whether a bellwick executable lies in a build tree: <tree>/bin/bellwick beside the
    // tree's CMakeCache.txt.
    static bool inBuildTree(const std::filesystem::path& executable);

    // The entry's text for an executable; the Exec value is quoted as desktop entries require.
    static std::string desktopEntry(const std::filesystem::path& executable);

  private:
    Files& files_;
    std::filesystem::path file_;
    std::filesystem::path executable_;
};

}  // namespace bellwick
