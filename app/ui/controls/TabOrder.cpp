/*
 * Sets the Tab order from the layouts instead of from the order widgets were created in.
 * focusable() walks nested layouts depth first into a flat list, and the two public methods chain
 * its neighbours with setTabOrder().
 */
#include "ui/controls/TabOrder.h"

#include <QLayout>
#include <QWidget>
#include <vector>

namespace bellwick {
namespace {

void collect(QLayout* layout, std::vector<QWidget*>& out);

void collectWidget(QWidget* widget, std::vector<QWidget*>& out) {
    if (!widget || widget->isWindow()) return;
    if (widget->focusPolicy() & Qt::TabFocus) out.push_back(widget);
    // A focus proxy takes the focus for this widget, so its inner widgets are not listed
    // separately.
    if (widget->focusProxy()) return;
    if (widget->layout()) collect(widget->layout(), out);
}

void collect(QLayout* layout, std::vector<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget())
            collectWidget(item->widget(), out);
        else if (item->layout())
            collect(item->layout(), out);
    }
}

std::vector<QWidget*> focusable(QWidget* root) {
    std::vector<QWidget*> out;
    if (root && root->layout()) collect(root->layout(), out);
    return out;
}

}  // namespace

void TabOrder::byLayout(QWidget* root) {
    auto widgets = focusable(root);
    for (std::size_t i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void TabOrder::follow(QWidget* before, QWidget* block) {
    QWidget* last = before;
    // For a block holding x and y the order becomes before, x, y; an empty block changes nothing.
    for (QWidget* w : focusable(block)) {
        QWidget::setTabOrder(last, w);
        last = w;
    }
}

}  // namespace bellwick
