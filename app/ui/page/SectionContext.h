#pragma once

#include <QString>

class QWidget;

namespace bellwick {

// Controls repeated in every section ("Enabled", "Sounds", "Add", "Preview") say which section
// they belong to: their accessible description is the name of the nearest enclosing section,
// unless the control describes itself.
class SectionContext {
  public:
    // Names the part of a page that `container` holds; an empty name takes it back.
    static void name(QWidget* container, const QString& context);
    static QString nameOf(const QWidget* container);
    // Describes each focusable control inside `root` by its context, as the contexts are now.
    static void describe(QWidget* root);
};

}  // namespace bellwick
