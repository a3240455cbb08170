#pragma once

#include <QToolButton>

namespace bellwick {

// The title of a section that folds: an arrow and the title's text, which shows or hides the
// section's rows. Screen readers hear a button named by the title that is expanded or
// collapsed.
class DisclosureButton final : public QToolButton {
    Q_OBJECT

  public:
    DisclosureButton(const QString& title, QWidget* parent);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

  signals:
    void expandedChanged(bool expanded);

  private:
    bool expanded_ = true;
};

}  // namespace bellwick
