/*
 * Watches a page's widgets through one event filter and reruns three passes over them when they
 * change: tab order, section descriptions and label widths. The constructor puts the filter on the
 * widgets present, and eventFilter() extends it to those added later. Changes go through
 * refreshSoon(), where pending_ folds many into one pass, while a resize of the page refits the
 * labels at once.
 */
#include "ui/page/PageUpkeep.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include "ui/page/LabelColumn.h"
#include "ui/page/SectionContext.h"
#include "ui/page/TabOrder.h"

namespace bellwick {
namespace {

constexpr const char* upkeepProperty = "bellwick.pageUpkeep";
constexpr int visibleMargin = 16;

}  // namespace

PageUpkeep* PageUpkeep::install(QWidget* page, QWidget* body, QScrollArea* scroller) {
    // The search climbs the parents too, so a page inside one that already has upkeep gets that
    // object back, and the other arguments are ignored.
    if (auto* existing = of(page)) return existing;
    return new PageUpkeep(page, body, scroller);
}

PageUpkeep* PageUpkeep::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* upkeep = w->property(upkeepProperty).value<QObject*>())
            return static_cast<PageUpkeep*>(upkeep);
    return nullptr;
}

PageUpkeep::PageUpkeep(QWidget* page, QWidget* body, QScrollArea* scroller)
    : QObject(page), page_(page), body_(body), scroller_(scroller) {
    // of() casts this pointer straight back to PageUpkeep, so nothing else may store an object
    // under the property.
    page->setProperty(upkeepProperty, QVariant::fromValue<QObject*>(this));
    watch(page);
    refreshSoon();
}

void PageUpkeep::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watch(child);
}

void PageUpkeep::refreshSoon() {
    if (pending_) return;
    pending_ = true;
    // If refreshNow() is called directly before the timer fires, it clears pending_ and the shot
    // finds nothing to do.
    QTimer::singleShot(0, this, [this] {
        if (pending_) refreshNow();
    });
}

void PageUpkeep::refreshNow() {
    pending_ = false;
    TabOrder::byLayout(body_);
    SectionContext::describe(body_);
    LabelColumn::fit(page_);
}

void PageUpkeep::reveal(QWidget* widget) {
    if (!scroller_ || !scroller_->widget() || !scroller_->widget()->isAncestorOf(widget)) return;
    // Rows just added have no place yet: the layouts take them in first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scroller_->ensureWidgetVisible(widget, visibleMargin, visibleMargin);
}

bool PageUpkeep::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) {
                watch(child);
                refreshSoon();
            }
            break;
        }
        case QEvent::ChildRemoved:
            // The child may be partly destroyed by now, so only its widget flag is read and it is
            // not cast to QWidget.
            if (static_cast<QChildEvent*>(event)->child()->isWidgetType()) refreshSoon();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // The page itself coming and going with its tab changes nothing inside it.
            if (watched != page_ && !event->spontaneous()) refreshSoon();
            break;
        case QEvent::Resize:
            if (watched == page_) LabelColumn::fit(page_);
            break;
        case QEvent::FocusIn: {
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A clicked control is already in sight, and a closing pop-up or a window coming
            // forward merely hands focus back; scrolling then would move the page unasked.
            if (scroller_ && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::ActiveWindowFocusReason && watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (scroller_->widget() && scroller_->widget()->isAncestorOf(widget))
                    scroller_->ensureWidgetVisible(widget, visibleMargin, visibleMargin);
            }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace bellwick
