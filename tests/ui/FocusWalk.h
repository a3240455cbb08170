#pragma once

#include <QAbstractButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "WidgetActions.h"

namespace bellwick::test {

// What Tab visits from `first` on, once round: the controls of `page` a user can reach now.
inline std::vector<QWidget*> tabWalk(QWidget& page, QWidget* first) {
    std::vector<QWidget*> seen;
    QWidget* w = first;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&page) && w->isEnabled() &&
            (w == &page || page.isAncestorOf(w)))
            seen.push_back(w);
        w = w->nextInFocusChain();
    } while (w && w != first && seen.size() < 2000);
    return seen;
}

// Every control of the page that can take the keyboard now.
inline std::vector<QWidget*> reachable(QWidget& page) {
    std::vector<QWidget*> out;
    for (QWidget* w : page.findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&page) && w->isEnabled() &&
            !w->isWindow() && !w->focusProxy())
            out.push_back(w);
    return out;
}

inline QRect placeOn(QWidget& page, QWidget* w) {
    return QRect(w->mapTo(&page, QPoint()), w->size());
}

// How a screen reader names a control: its accessible name, else a button's text.
inline QString spokenName(QWidget* w) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    return !w->accessibleName().isEmpty() ? w->accessibleName()
           : button                       ? button->text()
                                          : QString(w->metaObject()->className());
}

// The walk's names, one string, for readable failures.
inline std::string spokenNames(const std::vector<QWidget*>& walk) {
    QStringList names;
    for (QWidget* w : walk) names << spokenName(w);
    return names.join(", ").toStdString();
}

// Where the walk steps back up the screen, or to the left within one line: "a → b" for each.
inline QStringList outOfScreenOrder(QWidget& page, const std::vector<QWidget*>& walk) {
    auto name = spokenName;
    QStringList problems;
    for (std::size_t i = 1; i < walk.size(); ++i) {
        const QRect a = placeOn(page, walk[i - 1]), b = placeOn(page, walk[i]);
        const bool sameLine = a.top() < b.bottom() && b.top() < a.bottom();
        const bool backwards = sameLine ? b.left() < a.left() : b.top() < a.top();
        if (backwards) problems << name(walk[i - 1]) + " \u2192 " + name(walk[i]);
    }
    return problems;
}

}  // namespace bellwick::test
