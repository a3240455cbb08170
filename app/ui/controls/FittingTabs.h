#pragma once

#include <QTabWidget>

namespace bellwick {

// A tab widget whose tabs stay whole and readable as the window narrows or the desktop font
// grows: first the padding around each label shrinks, then the symbols go, and only then do
// labels shorten and scroll arrows appear. Each step is measured as the style lays the labels
// out, so a style that keeps its own padding never has its labels cut.
class FittingTabs final : public QTabWidget {
  public:
    explicit FittingTabs(QWidget* parent = nullptr);

    // How far the tabs had to give way: 0 natural, 1 compact padding, 2 labels only.
    int compaction() const;
    // The label of a tab as it is drawn: shortened ("Gen…") only when nothing else fits.
    QString drawnLabel(int index) const;
    // Fits the tabs again; call after a label changed.
    void refit();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace bellwick
