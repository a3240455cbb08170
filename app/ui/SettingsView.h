#pragma once

#include <QTabWidget>
#include <QWidget>

#include "ui/UiServices.h"

namespace bellwick {

// The content of the settings window: seven tabs in a fixed order. The tab contents are still
// placeholders.
class SettingsView final : public QWidget {
  public:
    static constexpr std::string_view agentsTabSeenKey = "agentsTabSeen";
    static constexpr int agentsTab = 5;

    explicit SettingsView(UiServices& services, QWidget* parent = nullptr);

    QTabWidget& tabs() { return *tabs_; }

  private:
    void tabShown(int index);

    UiServices& services_;
    QTabWidget* tabs_;
};

}  // namespace bellwick
