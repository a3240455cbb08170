#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QTabBar;

namespace bellwick {

// A tab bar as screen readers need it: each tab a page tab with its label, and the current one
// selected (Qt 6.4's own tabs never report which one is chosen).
class AccessibleTabBar final : public QAccessibleWidget {
  public:
    explicit AccessibleTabBar(QTabBar* bar);
    ~AccessibleTabBar() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;

    QTabBar* tabBar() const;

  private:
    mutable QHash<int, QAccessible::Id> tabs_;
};

}  // namespace bellwick
