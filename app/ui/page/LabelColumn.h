#pragma once

class QLabel;
class QWidget;

namespace bellwick {

// The label column of the picker rows: on one page every such label has the width of the
// longest one on a single line, no narrower than the usual column and no wider than a share of
// the page, so rows line up and "Charger unplug sounds" stays on one line where there is room.
class LabelColumn {
  public:
    static constexpr int usualWidth = 140;
    static constexpr double largestShare = 0.34;

    static void join(QLabel* label);
    // Sizes the column of the labels inside `page` to the page's width now.
    static void fit(QWidget* page);
    static int widthFor(int longest, int pageWidth);
};

}  // namespace bellwick
