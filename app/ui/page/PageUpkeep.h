#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

namespace bellwick {

// Keeps a settings page in order while its sections come, go, show and hide, with one rule for
// every tab: the keyboard's order follows the screen (TabOrder), controls repeated per section
// are described by their section (SectionContext), the picker labels share one column
// (LabelColumn), and a control the keyboard reaches is scrolled into view. Changes are taken
// in once per turn of the event loop, however many came.
class PageUpkeep final : public QObject {
  public:
    // `body` holds the page's layout; `scroller`, when the page scrolls, is what scrolls it.
    static PageUpkeep* install(QWidget* page, QWidget* body, QScrollArea* scroller = nullptr);
    // The upkeep of the page that holds `widget`, if any.
    static PageUpkeep* of(const QWidget* widget);

    // Brings the page in order now, and as soon as the loop turns after a change.
    void refreshNow();
    void refreshSoon();
    // Scrolls the page, as laid out once what is pending is, so `widget` is in sight.
    void reveal(QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PageUpkeep(QWidget* page, QWidget* body, QScrollArea* scroller);
    void watch(QObject* object);

    QWidget* page_;
    QWidget* body_;
    QPointer<QScrollArea> scroller_;
    bool pending_ = false;
};

}  // namespace bellwick
