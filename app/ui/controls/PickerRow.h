#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace bellwick {

class SymbolButton;

// The parts the sound pickers share: the label column and the preview button.
class PickerRow {
  public:
    // The row's label, naming `buddy` for screen readers and keyboard mnemonics, in the page's
    // label column; a title longer than the column may wrap onto more lines.
    static QLabel* label(const QString& text, QWidget* buddy, QWidget* parent, bool wraps = false);
    // Icon only, so it carries the name "Preview" and a tooltip.
    static SymbolButton* previewButton(QWidget* parent);
};

}  // namespace bellwick
