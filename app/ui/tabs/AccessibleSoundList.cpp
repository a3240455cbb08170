/*
 * Presents the sound list to assistive tools as a list whose children are the model's rows. The
 * factory makes interfaces for the view and for its row widgets; the list's child() hands out the
 * widget's interface where a row has one, and an AccessibleSoundItem where it has none. Both kinds
 * take name, selection and focus from rowText() and rowState(), so these agree whichever stands
 * for the row. Items remember the view's accessible generation and become invalid once it changes.
 */
#include "ui/tabs/AccessibleSoundList.h"

#include <QAccessibleWidget>
#include <QItemSelectionModel>

#include "ui/tabs/SoundListModel.h"
#include "ui/tabs/SoundListView.h"
#include "ui/tabs/SoundRow.h"

namespace bellwick {
namespace {

QAccessible::State rowState(const SoundListView& view, int row) {
    QAccessible::State s;
    const QModelIndex index = view.model()->index(row, 0);
    // A row that holds no sound is neither selectable nor focusable, and isn't reported as focused
    // even when it is the current index.
    const bool sound = view.soundModel().sound(row) != nullptr;
    s.selectable = sound;
    s.focusable = sound;
    s.selected = view.selectionModel() && view.selectionModel()->isSelected(index);
    s.focused = sound && view.hasFocus() && view.currentIndex() == index;
    const QRect place = view.visualRect(index);
    // Both rectangles are in viewport coordinates. A row that shows only in part still counts as
    // visible: in a viewport 300 high, a row starting at 290 does, one starting at 300 doesn't.
    s.invisible = !view.viewport()->rect().intersects(place);
    s.offscreen = s.invisible;
    return s;
}

QString rowText(const SoundListView& view, int row) {
    return view.model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
}

// A row without a widget of its own: a heading, a note, or a sound scrolled out of sight.
class AccessibleSoundItem final : public QAccessibleInterface {
  public:
    AccessibleSoundItem(SoundListView* view, int row, int generation)
        : view_(view), row_(row), generation_(generation) {}

    // A row number alone can't tell whether the item still stands for the same row. An item made
    // in generation 3 is dead once the view reports 4, even if its row number still exists. The
    // other methods that read the model check this first.
    bool isValid() const override {
        return view_ && view_->accessibleGeneration() == generation_ &&
               row_ < view_->model()->rowCount();
    }
    // There is no QObject behind the item, and the list's indexOfChild() relies on this null to
    // tell items from row widgets.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? rowText(*view_, row_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect place = view_->visualRect(view_->model()->index(row_, 0));
        // Assistive tools expect screen coordinates, while visualRect() gives the viewport's.
        return QRect(view_->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override {
        if (!isValid()) return QAccessible::ListItem;
        switch (view_->soundModel().kind(row_)) {
            case SoundListModel::Kind::heading:
                return QAccessible::Heading;
            case SoundListModel::Kind::note:
                return QAccessible::StaticText;
            default:
                return QAccessible::ListItem;
        }
    }
    QAccessible::State state() const override {
        return isValid() ? rowState(*view_, row_) : QAccessible::State();
    }
    int row() const { return row_; }

  private:
    // Guarded, because the interface may be asked after the view has been deleted.
    QPointer<SoundListView> view_;
    int row_;
    int generation_;
};

// A sound row on screen: named like the list's item, its buttons as its children.
class AccessibleSoundRow final : public QAccessibleWidget {
  public:
    explicit AccessibleSoundRow(SoundRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    // Item widgets sit in the scroll area's viewport, so the list is two parents up. Null when the
    // row is not placed that way, which callers must check.
    SoundListView* view() const {
        QWidget* viewport = widget()->parentWidget();
        return viewport ? qobject_cast<SoundListView*>(viewport->parentWidget()) : nullptr;
    }
    // Callers test for a negative value, the sign of a widget bound to no row, and then fall back
    // on the plain widget's answers.
    int row() const { return static_cast<SoundRow*>(widget())->boundRow(); }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view());
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && view() && row() >= 0) return rowText(*view(), row());
        return QAccessibleWidget::text(t);
    }
    // Only what shows: a built-in's row keeps a hidden rename button for the columns' sake.
    std::vector<QWidget*> shown() const {
        // Built anew at each call, in the order of the widget's children; child() and
        // indexOfChild() both number from it, so their indexes agree as long as nothing is shown
        // or hidden in between. isHidden() looks at the child's own flag, so its buttons still
        // count while the row itself is not showing.
        std::vector<QWidget*> out;
        for (QObject* o : widget()->children())
            if (o->isWidgetType() && !static_cast<QWidget*>(o)->isHidden())
                out.push_back(static_cast<QWidget*>(o));
        return out;
    }
    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto all = shown();
        if (index < 0 || index >= int(all.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(all[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto all = shown();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (child && child->object() == all[i]) return int(i);
        return -1;
    }
    QAccessible::State state() const override {
        // Starts from the widget's own state and overrides only what the list decides. The
        // keyboard focus belongs to the view, so the widget alone would not report its row as
        // focused.
        QAccessible::State s = QAccessibleWidget::state();
        if (SoundListView* v = view(); v && row() >= 0) {
            const QAccessible::State list = rowState(*v, row());
            s.selectable = list.selectable;
            s.selected = list.selected;
            s.focused = list.focused;
            s.focusable = true;
        }
        return s;
    }
};

class AccessibleSoundListInterface final : public QAccessibleWidget {
  public:
    explicit AccessibleSoundListInterface(SoundListView* view)
        : QAccessibleWidget(view, QAccessible::List) {}

    SoundListView* view() const { return static_cast<SoundListView*>(widget()); }

    int childCount() const override { return view()->model()->rowCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // The widget comes first, since only its interface offers the row's buttons as children.
        if (SoundRow* row = view()->rowWidget(index))
            return QAccessible::queryAccessibleInterface(row);
        // The view is given a way to make the item and answers with an id. Registering hands the
        // new interface to Qt's accessibility cache, which owns it from then on, so it must not be
        // deleted here.
        return QAccessible::accessibleInterface(view()->accessibleItem(index, [&] {
            return QAccessible::registerAccessibleInterface(
                new AccessibleSoundItem(view(), index, view()->accessibleGeneration()));
        }));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (auto* row = qobject_cast<SoundRow*>(child->object())) return row->boundRow();
        // Both tests must pass before the cast: no object and this list as parent mean an
        // AccessibleSoundItem. Qt keeps one interface per object, so comparing the parent by
        // pointer works.
        if (child->object() == nullptr && child->parent() == this)
            return static_cast<const AccessibleSoundItem*>(child)->row();
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        // The current index outlasts the focus, so without the hasFocus() test a row would be
        // reported while the user is typing elsewhere.
        if (!view()->hasFocus() || !current.isValid()) return nullptr;
        return child(current.row());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point arrives in screen coordinates, and indexAt() wants the viewport's.
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }
};

// Qt offers the names from the object's meta-object, namespace included, and the casts rest on the
// match. Renaming a class or the namespace without changing these strings still compiles, but the
// list falls back to Qt's stock interface. Null leaves the object to other factories.
QAccessibleInterface* soundListFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("bellwick::SoundListView"))
        return new AccessibleSoundListInterface(static_cast<SoundListView*>(object));
    if (className == QLatin1String("bellwick::SoundRow"))
        return new AccessibleSoundRow(static_cast<SoundRow*>(object));
    return nullptr;
}

}  // namespace

// Call this before the list is first asked for its interface: Qt caches the one it made for an
// object, and a factory installed later would not replace it. The static's initialiser runs once,
// so further calls do nothing.
void installSoundListAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(soundListFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace bellwick
