/*
 * Copies the name of the nearest named container into the accessible description of controls that
 * Tab reaches. Names and the text last written are kept as properties on the widgets themselves,
 * so describe() can run again after any change.
 */
#include "ui/page/SectionContext.h"

#include <QVariant>
#include <QWidget>

namespace bellwick {
namespace {

constexpr const char* contextProperty = "bellwick.context";
// What this rule last wrote, so a description the control set itself is never replaced.
constexpr const char* writtenProperty = "bellwick.contextWritten";

QString contextOf(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QString name = w->property(contextProperty).toString();
        if (!name.isEmpty()) return name;
        // The root is asked before the climb stops, so names above it do not count.
        if (w == root) break;
    }
    return {};
}

}  // namespace

void SectionContext::name(QWidget* container, const QString& context) {
    container->setProperty(contextProperty, context);
}

QString SectionContext::nameOf(const QWidget* container) {
    return container->property(contextProperty).toString();
}

void SectionContext::describe(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w->isWindow()) continue;
        const QString written = w->property(writtenProperty).toString();
        const QString own = w->accessibleDescription();
        // If "Alarm" was written here and the section is now "Timer", own still equals written and
        // gets replaced.
        if (!own.isEmpty() && own != written) continue;
        const QString context = contextOf(w, root);
        if (context == own) continue;
        w->setAccessibleDescription(context);
        w->setProperty(writtenProperty, context);
    }
}

}  // namespace bellwick
