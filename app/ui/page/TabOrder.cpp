/*
 * Turns the layouts of a page into a Tab chain. focusable() flattens a root into a vector, with
 * collect() and collectWidget() calling each other down through layouts and widgets, and
 * byLayout() and follow() then link the neighbours. The chain reflects the moment of the call, so
 * it has to be made again after rows come or go.
 */
#include "ui/page/TabOrder.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace bellwick {
namespace {

constexpr const char* leadingProperty = "bellwick.leadingChild";

void collect(QLayout* layout, std::vector<QWidget*>& out);

// Children sorted as they sit on screen, top to bottom, then leading edge first.
std::vector<QWidget*> placed(QWidget* parent, bool (*take)(QWidget*)) {
    std::vector<QWidget*> children;
    for (QObject* o : parent->children())
        if (o->isWidgetType() && take(static_cast<QWidget*>(o)))
            children.push_back(static_cast<QWidget*>(o));
    // Only an equal y counts as the same line: a child at x 200, y 10 comes before one at x 0, y
    // 11. Children at the same point keep the order of the child list.
    std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
        if (a->y() != b->y()) return a->y() < b->y();
        return a->x() < b->x();
    });
    return children;
}

void collectWidget(QWidget* widget, std::vector<QWidget*>& out) {
    if (!widget || widget->isWindow()) return;
    if (widget->focusPolicy() & Qt::TabFocus) out.push_back(widget);
    // setTabOrder() puts the proxy in this widget's place, so its insides are not walked as well.
    if (widget->focusProxy()) return;
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        // Row widgets are placed by the view, not by a layout.
        for (QWidget* row :
             placed(view->viewport(), [](QWidget* w) { return !w->isHidden() && !w->isWindow(); }))
            collectWidget(row, out);
        return;
    }
    for (QWidget* lead :
         placed(widget, [](QWidget* w) { return w->property(leadingProperty).toBool(); }))
        collectWidget(lead, out);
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
    if (!root) return out;
    for (QWidget* lead :
         placed(root, [](QWidget* w) { return w->property(leadingProperty).toBool(); }))
        collectWidget(lead, out);
    if (root->layout()) collect(root->layout(), out);
    return out;
}

}  // namespace

void TabOrder::byLayout(QWidget* root) {
    auto widgets = focusable(root);
    // Links run front to back, A to B and then B to C, because each call moves the second widget
    // behind the first.
    for (std::size_t i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void TabOrder::follow(QWidget* before, QWidget* block) {
    QWidget* last = before;
    for (QWidget* w : focusable(block)) {
        QWidget::setTabOrder(last, w);
        last = w;
    }
}

void TabOrder::markLeading(QWidget* child) { child->setProperty(leadingProperty, true); }

}  // namespace bellwick
