/*
 * Shows the sound model as a list in which real widgets lie over the sound rows, while a delegate
 * paints the headings, notes and selection. Only sounds in view have a widget: syncRows() takes
 * them from a pool and binds them anew after a reset, layout, scroll, resize or change of the
 * current row. Buttons, keys and the context menu end in the callbacks passed to the constructor,
 * which get a copy of the sound, because a model reset can free the original. The model is held by
 * reference and must outlive the view.
 */
#include "ui/tabs/SoundListView.h"

#include <QContextMenuEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "ui/controls/TextStyle.h"
#include "ui/tabs/AccessibleSoundList.h"

namespace bellwick {
namespace {

// Paints headings and notes; under a sound row only the selection, the row widget does the rest.
class SoundListDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The same height for each kind of row, which setUniformItemSizes() below requires. A font 20
    // pixels high gives 32; one of 15 would give 27, so the minimum of 28 applies.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(200, qMax(28, option.fontMetrics.height() + 12));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto kind = SoundListModel::Kind(index.data(SoundListModel::KindRole).toInt());
        const QWidget* widget = option.widget;
        const QPalette& palette = option.palette;
        painter->save();
        if (kind == SoundListModel::Kind::sound) {
            if (option.state & QStyle::State_Selected) {
                QColor fill = palette.color(QPalette::Highlight);
                // The fill is stronger while the list has the keyboard, so the user can tell where
                // keys will go.
                fill.setAlphaF(option.state & QStyle::State_HasFocus ? 0.35 : 0.2);
                painter->fillRect(option.rect, fill);
            }
        } else {
            QFont font =
                kind == SoundListModel::Kind::note ? TextStyle::caption(widget) : widget->font();
            font.setBold(kind == SoundListModel::Kind::heading);
            painter->setFont(font);
            // Headings and notes are not selectable; they still read in the active colours.
            painter->setPen(kind == SoundListModel::Kind::note
                                ? TextStyle::secondaryColor(palette)
                                : palette.color(QPalette::Active, QPalette::WindowText));
            // A heading is drawn at the bottom of its row, three pixels up, so that it sits closer
            // to its own sounds than to those above.
            QRect text =
                option.rect.adjusted(8, 0, -8, kind == SoundListModel::Kind::heading ? -3 : 0);
            const int align = static_cast<int>(
                Qt::AlignLeft |
                (kind == SoundListModel::Kind::heading ? Qt::AlignBottom : Qt::AlignVCenter));
            painter->drawText(text, align,
                              QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight,
                                                            text.width()));
        }
        painter->restore();
    }
};

}  // namespace

SoundListView::SoundListView(SoundListModel& model, Actions actions, QWidget* parent)
    : QListView(parent), model_(model), actions_(std::move(actions)) {
    // Before anything below makes Qt build (and keep) its own interface for the list.
    installSoundListAccessibility();
    setModel(&model_);
    // A view does not own its delegate; the parent passed here is what deletes it.
    setItemDelegate(new SoundListDelegate(this));
    // Lets Qt measure one item and use that size for the rest, which holds because sizeHint()
    // ignores the index.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("Sounds"));
    setMouseTracking(false);
    // Rows re-bind before the next paint, whatever changed the list.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        // Cached accessible items are keyed by row number, which means something else after a
        // reset, so they go before the rows are bound again.
        forgetAccessibleItems();
        syncRows();
    });
}

SoundListView::~SoundListView() { forgetAccessibleItems(); }

// Deletes the interfaces as well as the ids, since Qt keeps a registered interface until told to
// drop it.
void SoundListView::forgetAccessibleItems() {
    ++generation_;
    for (const auto& [row, id] : items_) QAccessible::deleteAccessibleInterface(id);
    items_.clear();
}

// Runs make only when the row has no id yet, so a row keeps one accessible identity until the next
// reset.
QAccessible::Id SoundListView::accessibleItem(int row,
                                              const std::function<QAccessible::Id()>& make) {
    auto it = items_.find(row);
    if (it != items_.end()) return it->second;
    return items_[row] = make();
}

// Null for headings, notes and rows out of view, as only the widgets in shown_ are searched.
SoundRow* SoundListView::rowWidget(int row) const {
    for (SoundRow* widget : shown_)
        if (widget->boundRow() == row) return widget;
    return nullptr;
}

void SoundListView::doItemsLayout() {
    // The base class goes first here and in the overrides below, because syncRows() places widgets
    // by the positions it has just worked out.
    QListView::doItemsLayout();
    syncRows();
}

void SoundListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    syncRows();
}

void SoundListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    syncRows();
}

SoundRow::Actions SoundListView::rowActions(const SoundListModel::Sound& sound) {
    // The row may be re-bound before a click is handled; the sound is copied. A click on a
    // row's button makes that row the current one, as a click on the row does.
    SoundRow::Actions a;
    a.onPlay = [this, sound] {
        makeCurrent(sound.path);
        actions_.play(sound);
    };
    // Left unset for a built-in sound, which cannot be renamed; F2 and the context menu keep the
    // same rule.
    if (sound.category.isEmpty())
        a.onRename = [this, sound] {
            makeCurrent(sound.path);
            actions_.rename(sound);
        };
    a.onDelete = [this, sound] {
        makeCurrent(sound.path);
        actions_.remove(sound);
    };
    return a;
}

// Looks the sound up by path, as its row number may have changed since the button was bound. If
// the search now hides it, the current row stays as it is and the caller's action still runs.
void SoundListView::makeCurrent(const std::filesystem::path& sound) {
    const int row = model_.rowOf(sound);
    if (row >= 0 && currentIndex().row() != row) setCurrentIndex(model_.index(row));
}

// Sounds without a row are skipped, and the result is false only if none has one; the selection is
// then left alone.
bool SoundListView::select(const std::vector<std::filesystem::path>& sounds) {
    QItemSelection chosen;
    int first = -1;
    for (const auto& sound : sounds) {
        const int row = model_.rowOf(sound);
        if (row < 0) continue;
        if (first < 0) first = row;
        chosen.select(model_.index(row), model_.index(row));
    }
    if (first < 0) return false;
    // NoUpdate moves the current row without selecting it; the next call then replaces the
    // selection in one go. Going through the selection model allows several rows, though the user
    // can select only one at a time.
    selectionModel()->setCurrentIndex(model_.index(first), QItemSelectionModel::NoUpdate);
    selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    // As many of them on screen as fit, the first one surely.
    const QModelIndex last = chosen.indexes().isEmpty() ? QModelIndex() : chosen.indexes().last();
    if (last.isValid()) scrollTo(last);
    scrollTo(model_.index(first));
    syncRows();
    return true;
}

// An empty path stands for nothing playing.
void SoundListView::setPlaying(const std::filesystem::path& sound) {
    if (sound == playing_) return;
    playing_ = sound;
    syncRows();
}

// Also null when the current sound is scrolled out of view, since it then has no widget.
SoundRow* SoundListView::currentRow() const {
    const SoundListModel::Sound* sound = currentSound();
    if (!sound) return nullptr;
    return rowWidget(currentIndex().row());
}

void SoundListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    syncRows();
}

// The starting row counts too. The step must be 1 or -1, as 0 would never leave a heading. A start
// outside the list gives -1, which covers End in an empty list, where the start is -1.
int SoundListView::soundRowFrom(int row, int step) const {
    for (int r = row; r >= 0 && r < model_.rowCount(); r += step)
        if (model_.sound(r)) return r;
    return -1;
}

QModelIndex SoundListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Headings and notes cannot be current: Home, End and the page keys land on the nearest
    // sound in their direction, or the other way at the ends.
    int row = -1;
    int step = 1;
    switch (action) {
        case MoveHome:
            row = soundRowFrom(0, 1);
            break;
        case MoveEnd:
            row = soundRowFrom(model_.rowCount() - 1, -1);
            break;
        default: {
            const QModelIndex moved = QListView::moveCursor(action, modifiers);
            if (!moved.isValid()) return moved;
            // The direction in which to go on if Qt's own move lands on a heading or note. Landing
            // on a heading in row 0 on the way up, the first search runs off the list and gives
            // -1, so the second turns round and finds the sound in row 1.
            step = action == MoveUp || action == MovePageUp || action == MovePrevious ||
                           action == MoveLeft
                       ? -1
                       : 1;
            row = soundRowFrom(moved.row(), step);
            if (row < 0) row = soundRowFrom(moved.row(), -step);
            break;
        }
    }
    return row < 0 ? QModelIndex() : model_.index(row);
}

// Binds a pooled widget to each sound in view, from top to bottom, and hides the spare ones. The
// cost follows the height of the view, not the size of the library: with rows 40 to 52 of 500 in
// view, the loop starts at 40 and stops at 53.
void SoundListView::syncRows() {
    // The layout forced below can call doItemsLayout(), which comes back here; the flag ends that
    // inner call.
    if (syncing_) return;
    syncing_ = true;
    // Qt puts off the layout after a change. Without running it now, visualRect() would answer
    // with old positions.
    executeDelayedItemsLayout();
    shown_.clear();
    const QRect area = viewport()->rect();
    const int rows = model_.rowCount();
    QModelIndex top = indexAt(QPoint(area.left() + 1, area.top()));
    // With no item under the top edge, a visible list starts at row 0. A hidden or empty one
    // starts past the end, so the loop does nothing and the pooled widgets are hidden.
    int row = top.isValid() ? top.row() : (rows > 0 && isVisible() ? 0 : rows);
    std::size_t used = 0;
    for (; row < rows; ++row) {
        const QRect rect = visualRect(model_.index(row));
        if (rect.top() > area.bottom()) break;
        const auto* sound = model_.sound(row);
        if (!sound) continue;
        // The pool only grows, up to the largest number of sounds in view at once. Widgets are
        // reused, so the event filter is installed just once, when they are made.
        if (used == pool_.size()) {
            pool_.push_back(new SoundRow(viewport()));
            for (QToolButton* b : pool_.back()->buttons()) b->installEventFilter(this);
        }
        SoundRow* widget = pool_[used++];
        widget->bind(sound->name, sound->extension, !sound->category.isEmpty(), rowActions(*sound));
        widget->setPlaying(!playing_.empty() && sound->path == playing_);
        widget->setBoundRow(row);
        widget->setGeometry(QRect(0, rect.top(), area.width(), rect.height()));
        widget->show();
        shown_.push_back(widget);
    }
    // Spare widgets are unbound as well as hidden, so none keeps the number of a row that another
    // widget now shows.
    for (std::size_t i = used; i < pool_.size(); ++i) {
        pool_[i]->hide();
        pool_[i]->setBoundRow(-1);
    }
    // Tab goes from the list to the current row's buttons, then on.
    const int current = currentIndex().row();
    for (SoundRow* widget : shown_) {
        const bool isCurrent = widget->boundRow() == current;
        widget->setCurrent(isCurrent);
        if (!isCurrent) continue;
        // setTabOrder() links two widgets at a time, so last moves along the chain from the list
        // through the buttons that take Tab. It is redone on each pass, because another widget may
        // now stand for the current row.
        QWidget* last = this;
        for (QToolButton* b : widget->buttons())
            if (b->focusPolicy() & Qt::TabFocus) {
                QWidget::setTabOrder(last, b);
                last = b;
            }
    }
    syncing_ = false;
}

bool SoundListView::eventFilter(QObject* watched, QEvent* event) {
    // On a row's button the arrow and page keys move through the list, and the keyboard stays
    // on the same button of the row it lands on.
    if (event->type() != QEvent::KeyPress) return QListView::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            break;
        default:
            return QListView::eventFilter(watched, event);
    }
    SoundRow* from = currentRow();
    // Stays at the first button if the current row has no widget in view.
    int which = 0;
    if (from) {
        auto buttons = from->buttons();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == watched) which = int(i);
    }
    // Goes to the base class, which moves the current row. That runs currentChanged() and so
    // syncRows(), and currentRow() below already finds the widget of the new row.
    QListView::keyPressEvent(key);
    if (SoundRow* to = currentRow()) {
        auto buttons = to->buttons();
        QToolButton* target = buttons[std::size_t(which)];
        // Rows need not show the same buttons; the first one takes the focus when the matching one
        // is hidden.
        if (target->isHidden()) target = buttons.front();
        target->setFocus(Qt::OtherFocusReason);
    }
    // Consumed even if the list could not move, so the button does not handle the key as well.
    return true;
}

std::vector<SoundRow*> SoundListView::visibleRows() const { return shown_; }

// Goes by the name shown, which two files can share; the topmost one in view is returned.
SoundRow* SoundListView::rowFor(const QString& name) const {
    for (SoundRow* row : shown_)
        if (row->name() == name) return row;
    return nullptr;
}

const SoundListModel::Sound* SoundListView::currentSound() const {
    return currentIndex().isValid() ? model_.sound(currentIndex().row()) : nullptr;
}

void SoundListView::keyPressEvent(QKeyEvent* event) {
    const SoundListModel::Sound* sound = currentSound();
    if (sound) {
        // Copied because the callback may change the library, which can free the entry that sound
        // points to.
        const SoundListModel::Sound copy = *sound;
        switch (event->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                actions_.play(copy);  // or stops it, while it plays
                return;
            case Qt::Key_F2:
                // F2 on a built-in sound does nothing, but it is still consumed here and does not
                // reach the list.
                if (copy.category.isEmpty()) actions_.rename(copy);
                return;
            case Qt::Key_Delete:
                actions_.remove(copy);
                return;
            default:
                break;
        }
    }
    QListView::keyPressEvent(event);
}

void SoundListView::contextMenuEvent(QContextMenuEvent* event) {
    // The position counts only for a mouse click; opened from the keyboard, the menu belongs to
    // the current row.
    QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    const SoundListModel::Sound* sound = index.isValid() ? model_.sound(index.row()) : nullptr;
    if (!sound) return;
    setCurrentIndex(index);
    // exec() below runs its own event loop, in which the model can be reset while the menu is
    // open. The menu's actions therefore hold this copy, not the pointer.
    const SoundListModel::Sound copy = *sound;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Preview"), this, [this, copy] { actions_.play(copy); });
    if (copy.category.isEmpty())
        menu.addAction(QStringLiteral("Rename\u2026"), this,
                       [this, copy] { actions_.rename(copy); });
    menu.addAction(copy.category.isEmpty() ? QStringLiteral("Delete") : QStringLiteral("Remove"),
                   this, [this, copy] { actions_.remove(copy); });
    // Without a mouse position the menu opens at the middle of the row.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : viewport()->mapToGlobal(visualRect(index).center());
    menu.exec(at);
}

}  // namespace bellwick
