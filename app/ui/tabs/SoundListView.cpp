#include "ui/tabs/SoundListView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "ui/controls/TextStyle.h"

namespace bellwick {
namespace {

// Paints headings and notes; under a sound row only the selection, the row widget does the rest.
class SoundListDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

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
    setModel(&model_);
    setItemDelegate(new SoundListDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("Sounds"));
    setMouseTracking(false);
    // Rows re-bind before the next paint, whatever changed the list.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { syncRows(); });
}

void SoundListView::doItemsLayout() {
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
    // The row may be re-bound before a click is handled; the sound is copied.
    SoundRow::Actions a;
    a.onPlay = [this, sound] { actions_.play(sound); };
    if (sound.category.isEmpty()) a.onRename = [this, sound] { actions_.rename(sound); };
    a.onDelete = [this, sound] { actions_.remove(sound); };
    return a;
}

void SoundListView::syncRows() {
    if (syncing_) return;
    syncing_ = true;
    executeDelayedItemsLayout();
    shown_.clear();
    const QRect area = viewport()->rect();
    const int rows = model_.rowCount();
    QModelIndex top = indexAt(QPoint(area.left() + 1, area.top()));
    int row = top.isValid() ? top.row() : (rows > 0 && isVisible() ? 0 : rows);
    std::size_t used = 0;
    for (; row < rows; ++row) {
        const QRect rect = visualRect(model_.index(row));
        if (rect.top() > area.bottom()) break;
        const auto* sound = model_.sound(row);
        if (!sound) continue;
        if (used == pool_.size()) pool_.push_back(new SoundRow(viewport()));
        SoundRow* widget = pool_[used++];
        widget->bind(sound->name, sound->extension, !sound->category.isEmpty(), rowActions(*sound));
        widget->setGeometry(QRect(0, rect.top(), area.width(), rect.height()));
        widget->show();
        shown_.push_back(widget);
    }
    for (std::size_t i = used; i < pool_.size(); ++i) pool_[i]->hide();
    syncing_ = false;
}

std::vector<SoundRow*> SoundListView::visibleRows() const { return shown_; }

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
        const SoundListModel::Sound copy = *sound;
        switch (event->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                actions_.play(copy);
                return;
            case Qt::Key_F2:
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
    QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    const SoundListModel::Sound* sound = index.isValid() ? model_.sound(index.row()) : nullptr;
    if (!sound) return;
    setCurrentIndex(index);
    const SoundListModel::Sound copy = *sound;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Preview"), this, [this, copy] { actions_.play(copy); });
    if (copy.category.isEmpty())
        menu.addAction(QStringLiteral("Rename\u2026"), this,
                       [this, copy] { actions_.rename(copy); });
    menu.addAction(QStringLiteral("Delete"), this, [this, copy] { actions_.remove(copy); });
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : viewport()->mapToGlobal(visualRect(index).center());
    menu.exec(at);
}

}  // namespace bellwick
