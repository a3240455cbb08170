#pragma once

class QWidget;

namespace bellwick {

// Keyboard focus in the order a reader meets the controls, also after rows come and go.
class TabOrder {
  public:
    // Orders every focusable widget inside `root` by its place in the layouts, top to bottom.
    static void byLayout(QWidget* root);
    // Puts the focusable widgets inside `block` right after `before`, in layout order.
    static void follow(QWidget* before, QWidget* block);
};

}  // namespace bellwick
