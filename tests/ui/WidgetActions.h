/*
 * Lets tests act on widgets as a user would and read back what a user sees: choosing and ticking
 * rows, listing them, and finding windows and buttons. The finders return null when nothing
 * matches.
 */
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace bellwick::test {

// What a user does with a pop-up: picks a row, as a click in its list does.
inline void choose(QComboBox& combo, int row) {
    // Setting the index from code does not emit activated(), which Qt keeps for the user's own
    // choice, so it is sent by hand.
    combo.setCurrentIndex(row);
    emit combo.activated(row);
}
inline void choose(QComboBox& combo, const QString& text) { choose(combo, combo.findText(text)); }

inline QStringList texts(const QAbstractItemModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, 0).data().toString();
    return out;
}
// Rows a user can tick, with their state.
inline QStringList ticked(const QAbstractItemModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            out << model.index(r, 0).data().toString();
    return out;
}
// Sets every row with this title, so a name found in two folders changes in both; an unknown title
// changes nothing.
inline void tick(QAbstractItemView& view, const QString& title, bool on) {
    auto* model = view.model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == title)
            model->setData(model->index(r, 0), on ? Qt::Checked : Qt::Unchecked,
                           Qt::CheckStateRole);
}

// Widgets removed with deleteLater() go now.
inline void flushDeletes() {
    // processEvents() alone can leave deferred deletes waiting, so they are sent first, for all
    // objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

template <typename T>
T* topLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

template <typename T = QAbstractButton>
T* buttonNamed(QWidget& root, const QString& text) {
    // Icon-only buttons have no text, so the accessible name counts too.
    for (auto* b : root.findChildren<T*>())
        if (b->text() == text || b->accessibleName() == text) return b;
    return nullptr;
}

}  // namespace bellwick::test
