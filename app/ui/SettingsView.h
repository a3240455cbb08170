#pragma once

#include <QString>
#include <QTabWidget>
#include <QWidget>
#include <string_view>

#include "qt/UiServices.h"

class QLabel;

namespace bellwick {

class FittingTabs;

// The content of the settings window: seven tabs in a fixed order. A tab's content is built
// the first time it is shown, so the window opens as fast as its first tab.
class SettingsView final : public QWidget {
  public:
    static constexpr std::string_view agentsTabSeenKey = "agentsTabSeen";
    static constexpr int generalTab = 0;
    static constexpr int agentsTab = 5;
    static constexpr int soundsTab = 6;

    explicit SettingsView(UiServices& services, QWidget* parent = nullptr);

    QTabWidget& tabs();
    // A note above the tabs, for what the window must tell before anything else (no tray on
    // this desktop). Shown once: a second note replaces the text.
    void showNote(const QString& text);
    QLabel* note() const { return note_; }
    // The content of a tab, built now if it has not been shown yet.
    QWidget* content(int index);
    template <typename Tab>
    Tab* tab(int index) {
        return dynamic_cast<Tab*>(content(index));
    }

  private:
    // Gets the pages ready for their first switch, one a turn from the given step on.
    void prepareFrom(std::size_t step);
    // Builds a page and lays it out, unless it is on screen.
    void prepare(int index);
    void tabShown(int index);
    // "Agents (NEW)" until the tab has been seen, in this window or an earlier one.
    void showAgentsLabel(bool seen);

    UiServices& services_;
    FittingTabs* tabs_;
    QLabel* note_ = nullptr;
};

}  // namespace bellwick
