#include "ui/controls/AccessibleControls.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QDialog>
#include <QMessageBox>
#include <QTabBar>

#include "ui/controls/AccessibleTabBar.h"
#include "ui/controls/DisclosureButton.h"

namespace bellwick {
namespace {

// A button of ours with the press action that clicks it.
class AccessiblePressable : public QAccessibleWidget {
  public:
    AccessiblePressable(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && widget()->isEnabled())
            static_cast<QAbstractButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// A link: its text as the name.
class AccessibleLink final : public AccessiblePressable {
  public:
    explicit AccessibleLink(QAbstractButton* button)
        : AccessiblePressable(button, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QAbstractButton*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// A section's folding title: a button that says whether its section is open.
class AccessibleDisclosure final : public AccessiblePressable {
  public:
    explicit AccessibleDisclosure(DisclosureButton* button)
        : AccessiblePressable(button, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const bool open = static_cast<DisclosureButton*>(widget())->isExpanded();
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }
};

// A sheet: a dialog that says whether it holds the window's input.
class AccessibleSheet final : public QAccessibleWidget {
  public:
    explicit AccessibleSheet(QDialog* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Read at each query, so the answer follows a dialog whose modality changes.
        s.modal = widget()->isModal();
        return s;
    }
};

QAccessibleInterface* controlsFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("bellwick::LinkButton"))
        return new AccessibleLink(static_cast<QAbstractButton*>(object));
    if (className == QLatin1String("bellwick::DisclosureButton"))
        return new AccessibleDisclosure(static_cast<DisclosureButton*>(object));
    if (className == QLatin1String("bellwick::FittingTabBar"))
        return new AccessibleTabBar(static_cast<QTabBar*>(object));
    // Message boxes keep Qt's own interface, which reads out their text.
    if (className.startsWith(QLatin1String("bellwick::")) && qobject_cast<QDialog*>(object) &&
        !qobject_cast<QMessageBox*>(object))
        return new AccessibleSheet(static_cast<QDialog*>(object));
    // A note that comes and goes by itself ("Removed “Thud” · Undo"): read out as it shows.
    if (className == QLatin1String("bellwick::UndoBar"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    if (className == QLatin1String("bellwick::SymbolView"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

}  // namespace

void installAccessibleControls() {
    static const bool installed = [] {
        // The static's initializer runs once, so later calls add no second factory.
        QAccessible::installFactory(controlsFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace bellwick
