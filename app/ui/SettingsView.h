#pragma once

#include <QTabWidget>
#include <QWidget>

#include "platform/Defaults.h"
#include "settings/SettingsStore.h"

namespace bellwick {

// The content of the settings window: seven tabs in a fixed order. The tab contents are still
// placeholders.
class SettingsView final : public QWidget {
  public:
    static constexpr std::string_view agentsTabSeenKey = "agentsTabSeen";
    static constexpr int agentsTab = 5;

    SettingsView(SettingsStore& store, Defaults& defaults, QWidget* parent = nullptr);

    QTabWidget& tabs() { return *tabs_; }

  private:
    void tabShown(int index);

    SettingsStore& store_;
    Defaults& defaults_;
    QTabWidget* tabs_;
};

}  // namespace bellwick
