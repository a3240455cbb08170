#pragma once

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace bellwick {

// The parts the sound pickers share: the fixed-width label column and the preview button.
class PickerRow {
  public:
    static constexpr int labelWidth = 140;
    // The row's label, naming `buddy` for screen readers and keyboard mnemonics; a long title
    // may wrap onto more lines.
    static QLabel* label(const QString& text, QWidget* buddy, QWidget* parent, bool wraps = false);
    // Icon only, so it carries the name "Preview" and a tooltip.
    static QToolButton* previewButton(QWidget* parent);
};

}  // namespace bellwick
