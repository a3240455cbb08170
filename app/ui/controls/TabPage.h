#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace bellwick {

class MainQueue;

// The body of a settings tab: a column of sections that scrolls vertically when the window is
// smaller than the tab, instead of cutting it, kept in order as sections show and hide
// (PageUpkeep), and scrolled first by the wheel (WheelRule, on the window's timers).
class TabPage : public QScrollArea {
  public:
    explicit TabPage(MainQueue& queue, QWidget* parent = nullptr);

    // Sections and rows go here, top to bottom; a stretch keeps them at the top.
    QVBoxLayout& column() { return *column_; }
    void addSection(QWidget* section);

  private:
    QVBoxLayout* column_;
};

}  // namespace bellwick
