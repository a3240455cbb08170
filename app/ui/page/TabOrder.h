#pragma once

class QWidget;

namespace bellwick {

// Keyboard focus in the order a reader meets the controls, also after rows come and go.
class TabOrder {
  public:
    // Orders every focusable widget inside `root` as the screen shows them: through the layouts
    // top to bottom; a widget marked as leading (a section's disclosure button on its title)
    // before the rows of its parent; the widgets a list puts on its rows right after the list,
    // top to bottom.
    static void byLayout(QWidget* root);
    // Puts the focusable widgets inside `block` right after `before`, in layout order.
    static void follow(QWidget* before, QWidget* block);
    // A child its parent places by hand, outside its layout, that comes before the layout's.
    static void markLeading(QWidget* child);
};

}  // namespace bellwick
