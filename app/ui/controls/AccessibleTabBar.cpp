/*
 * Presents a tab bar to screen readers as a list of page tabs. The bar's interface makes a tab's
 * interface when it is first asked for, registers it with Qt and keeps its id by index for later
 * requests. A tab's interface holds just the bar and an index and reads the rest live, while
 * changes of selection go out as events from the bar's own signal.
 */
#include "ui/controls/AccessibleTabBar.h"

#include <QPointer>
#include <QTabBar>

namespace bellwick {
namespace {

// "&General" is read "General"; "&&" stands for one ampersand.
QString withoutMnemonic(QString text) {
    // Doubled ampersands are parked as a control character while the single ones are removed:
    // "R&&D &Lab" becomes "R&D Lab".
    text.replace(QLatin1String("&&"), QStringLiteral("\u0001"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// Bound to a position and not to a particular tab: if tabs move, it describes whichever one now
// stands at its index.
class AccessibleTab final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    AccessibleTab(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast must come before the conversion to void*, since the action interface is a
        // second base at its own address.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    // False once the bar is deleted or has too few tabs for this index; the text, state, rectangle
    // and press check it before they touch the bar.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
            case QAccessible::Name: {
                const QString label = bar_->accessibleTabName(index_);
                return label.isEmpty() ? withoutMnemonic(bar_->tabText(index_)) : label;
            }
            case QAccessible::Description:
                return bar_->tabToolTip(index_);
            default:
                return {};
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = bar_->currentIndex() == index_;
        // Keyboard focus belongs to the bar as a whole, so the selected tab alone reports it.
        s.focused = s.selected && bar_->hasFocus();
        s.disabled = !bar_->isTabEnabled(index_);
        s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        // A tab scrolled out of view has a rectangle outside the bar's own.
        s.offscreen = !bar_->rect().intersects(bar_->tabRect(index_));
        return s;
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = bar_->tabRect(index_);
        // Tab rectangles are relative to the bar, while accessibility clients expect screen
        // coordinates.
        return QRect(bar_->mapToGlobal(local.topLeft()), local.size());
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && isValid()) bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<QTabBar> bar_;
    int index_;
};

}  // namespace

AccessibleTabBar::AccessibleTabBar(QTabBar* bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList) {
    // The selected tab changes: screen readers hear it, as they would of a list's selection.
    QObject::connect(bar, &QTabBar::currentChanged, bar,
                     [bar, previous = bar->currentIndex()](int index) mutable {
                         // Going from tab 0 to tab 2 sends an event for each. The flag says that
                         // the selected state changed, not what it is now. An index of -1 means no
                         // tab and is skipped.
                         for (int tab : {previous, index}) {
                             if (tab < 0) continue;
                             QAccessible::State changed;
                             changed.selected = true;
                             QAccessibleStateChangeEvent event(bar, changed);
                             event.setChild(tab);
                             QAccessible::updateAccessibility(&event);
                         }
                         previous = index;
                     });
}

AccessibleTabBar::~AccessibleTabBar() {
    // Qt's registry owns the registered tabs, so they are deleted through their ids.
    for (QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
}

QTabBar* AccessibleTabBar::tabBar() const { return static_cast<QTabBar*>(object()); }

int AccessibleTabBar::childCount() const { return tabBar()->count(); }

QAccessibleInterface* AccessibleTabBar::child(int index) const {
    if (index < 0 || index >= tabBar()->count()) return nullptr;
    // An index not seen before yields id 0, which Qt gives to no interface.
    if (auto id = tabs_.value(index)) return QAccessible::accessibleInterface(id);
    auto* tab = new AccessibleTab(tabBar(), index);
    tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

// Finds only tabs that child() has already made; others give -1.
int AccessibleTabBar::indexOfChild(const QAccessibleInterface* child) const {
    for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    return -1;
}

QAccessibleInterface* AccessibleTabBar::focusChild() const {
    // With no current tab the index is -1, for which child() returns null.
    return tabBar()->hasFocus() ? child(tabBar()->currentIndex()) : nullptr;
}

}  // namespace bellwick
