/*
 * Marks labels with a dynamic property in join(), and in fit() gives the marked ones on a page one
 * fixed width, measured from the texts and the page at that moment.
 */
#include "ui/page/LabelColumn.h"

#include <QLabel>
#include <algorithm>
#include <vector>

namespace bellwick {
namespace {

constexpr const char* memberProperty = "bellwick.labelColumn";

int oneLineWidth(const QLabel* label) {
    const QMargins m = label->contentsMargins();
    return label->fontMetrics().horizontalAdvance(label->text()) + m.left() + m.right() +
           2 * label->margin() + 2;
}

}  // namespace

void LabelColumn::join(QLabel* label) {
    label->setProperty(memberProperty, true);
    label->setFixedWidth(usualWidth);
}

int LabelColumn::widthFor(int longest, int pageWidth) {
    // The cap never falls below 140, since std::clamp needs ordered bounds. A page of 610 caps at
    // 207: 90 becomes 140, 180 stays, 300 becomes 207.
    const int largest = std::max(usualWidth, int(pageWidth * largestShare));
    return std::clamp(longest, usualWidth, largest);
}

void LabelColumn::fit(QWidget* page) {
    std::vector<QLabel*> labels;
    int longest = 0;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->property(memberProperty).toBool()) {
            labels.push_back(label);
            longest = std::max(longest, oneLineWidth(label));
        }
    const int width = widthFor(longest, page->width());
    // Labels already at this width are skipped, which spares a needless layout.
    for (QLabel* label : labels)
        if (label->minimumWidth() != width || label->maximumWidth() != width)
            label->setFixedWidth(width);
}

}  // namespace bellwick
