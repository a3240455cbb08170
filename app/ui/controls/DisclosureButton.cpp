/*
 * Keeps the fold state in one flag, from which the arrow, the accessibility event and the signal
 * follow. A click only asks for the opposite state, so clicks and calls from code take the same
 * path.
 */
#include "ui/controls/DisclosureButton.h"

#include <QAccessible>

#include "ui/controls/AccessibleControls.h"

namespace bellwick {

DisclosureButton::DisclosureButton(const QString& title, QWidget* parent) : QToolButton(parent) {
    installAccessibleControls();
    setText(title);
    setAccessibleName(title);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setArrowType(Qt::DownArrow);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Hide or show this section"));
    connect(this, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
}

void DisclosureButton::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // The bits set here name the states that changed, not their new values, so both are set
    // whichever way the section folds.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    emit expandedChanged(expanded);
}

}  // namespace bellwick
