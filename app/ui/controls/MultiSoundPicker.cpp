/*
 * Edits a list of sound paths that lives behind a binding, not in the widget. Ticks, Clear,
 * imports and the removal of built-ins each read the current list, change a copy and write it
 * back. The binding's subscription then calls refresh(), which brings the model's ticks, the note,
 * the Clear button and the count into line. Changes to the model's rows lead to fitList() instead,
 * which sets the list's height. After retire() the widget no longer writes the selection or
 * follows it.
 */
#include "ui/controls/MultiSoundPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "sounds/SoundLibrary.h"
#include "ui/controls/CheckListDelegate.h"
#include "ui/controls/CustomSoundImport.h"
#include "ui/controls/PickerRow.h"
#include "ui/controls/PreviewToggle.h"
#include "ui/controls/SoundPreview.h"
#include "ui/controls/SymbolButton.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/models/PickerSoundsModel.h"

namespace bellwick {

MultiSoundPicker::MultiSoundPicker(UiServices& services, const QString& label,
                                   Binding<PathList> selectedPaths,
                                   const std::string& defaultSoundName, QWidget* parent)
    : QWidget(parent),
      services_(services),
      selected_(std::move(selectedPaths)),
      defaultSoundName_(defaultSoundName),
      list_(new QListView(this)),
      note_(new WrappingLabel(QString::fromUtf8(randomNote), this)),
      add_(new QPushButton(QStringLiteral("Add"), this)),
      clear_(new QPushButton(QStringLiteral("Clear"), this)),
      count_(new QLabel(this)),
      preview_(PickerRow::previewButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(PickerRow::label(label, list_, this), 0, Qt::AlignTop);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(8);
    row->addLayout(stack, 1);
    stack->addWidget(list_);
    stack->addWidget(note_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(preview_);
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    buttons->addWidget(count_);
    stack->addLayout(buttons);

    // Coming on screen: built-ins chosen in another copy of the app, then removed built-ins.
    relocate();
    // Both corrections come before the subscriptions and before the model exists, because
    // refresh() uses `sounds_` and must not run while it is null.
    dropRemoved();
    // Read only now, so that the model starts from the corrected paths.
    const PathList paths = selected_.get();
    sounds_ = new PickerSoundsModel(SoundLibraryModel::of(services), this, defaultSoundName_,
                                    {paths.begin(), paths.end()});
    sounds_->setChecked({paths.begin(), paths.end()});
    // The model does not own the selection: a tick goes to toggle(), which writes the binding.
    sounds_->setCheckable([this](const std::string& path, bool on) { toggle(path, on); });
    list_->setModel(sounds_);
    list_->setItemDelegate(new CheckListDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setWordWrap(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAccessibleName(label);
    note_->setFont(TextStyle::caption(this));
    TextStyle::secondary(note_);
    count_->setFont(TextStyle::caption(this));
    TextStyle::secondary(count_);
    clear_->setToolTip(QStringLiteral("Untick every sound"));

    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (!retired_ && !selected_.get().empty()) selected_.set({});
    });
    new PreviewToggle(services_, *preview_, [this] { previewSound(); });
    // The height depends on the number of rows and on the first sound's row, so each kind of
    // structural change measures again.
    connect(sounds_, &QAbstractItemModel::modelReset, this, [this] { fitList(); });
    connect(sounds_, &QAbstractItemModel::layoutChanged, this, [this] { fitList(); });
    connect(sounds_, &QAbstractItemModel::rowsInserted, this, [this] { fitList(); });
    connect(sounds_, &QAbstractItemModel::rowsRemoved, this, [this] { fitList(); });
    // The subscription is held in a member so that retire() can end it while the widget still
    // exists.
    pathSubscription_ = selected_.subscribe([this] { refresh(); });
    removedSubscription_ = services_.library.subscribeToRemovedKeys(
        [this](const std::set<std::string>&) { dropRemoved(); });

    refresh();
    fitList();
}

// There is no way back from this. The flag is needed besides the dropped subscriptions, because
// clicks and an import whose dialogs are still open can arrive later and would otherwise write the
// selection.
void MultiSoundPicker::retire() {
    retired_ = true;
    pathSubscription_.reset();
    removedSubscription_.reset();
}

void MultiSoundPicker::setDefaultSoundName(const std::string& name) {
    if (name == defaultSoundName_) return;
    defaultSoundName_ = name;
    sounds_->setDefaultKey(name);
}

void MultiSoundPicker::relocate() {
    const PathList paths = selected_.get();
    PathList moved = relocateSoundPaths(services_.store.files(), paths,
                                        allSoundFiles(services_.library.bundledSounds()));
    // Written only when a path really moved, so that opening the picker does not count as a
    // change.
    if (moved != paths) selected_.set(std::move(moved));
}

void MultiSoundPicker::dropRemoved() {
    // Nothing removed, nothing to look up (the lists can be long).
    if (retired_ || services_.library.removedBundledSoundKeys().empty()) return;
    PathList paths = selected_.get();
    const auto before = paths.size();
    std::erase_if(paths,
                  [this](const std::string& p) { return services_.library.isRemovedBuiltIn(p); });
    // Erasing can only shorten the list, so comparing sizes is enough to tell whether anything was
    // dropped.
    if (paths.size() != before) selected_.set(std::move(paths));
}

// New ticks go to the end, which keeps the order of ticking: with a, b, c chosen, unticking b and
// ticking it again gives a, c, b. A request that matches the current state writes nothing.
// Unticking removes every copy of the path.
void MultiSoundPicker::toggle(const std::string& path, bool on) {
    if (retired_) return;
    PathList paths = selected_.get();
    const bool present = std::find(paths.begin(), paths.end(), path) != paths.end();
    if (on && !present)
        paths.push_back(path);
    else if (!on && present)
        std::erase(paths, path);
    else
        return;
    selected_.set(std::move(paths));
}

void MultiSoundPicker::refresh() {
    if (retired_) return;
    const PathList paths = selected_.get();
    std::set<std::string> chosen(paths.begin(), paths.end());
    // This must come first, since the next call moves `chosen` away. The set serves for lookup
    // only; the order of ticking stays in the binding's list.
    sounds_->setIncluded(chosen);
    sounds_->setChecked(std::move(chosen));
    note_->setVisible(paths.size() >= 2);
    clear_->setEnabled(!paths.empty());
    showCount();
}

// Called from refresh() and from fitList(), because the first number follows the ticks and the
// second the rows.
void MultiSoundPicker::showCount() {
    count_->setText(
        QStringLiteral("%1 of %2 chosen").arg(sounds_->checkedCount()).arg(sounds_->soundCount()));
}

// Takes the height of the first row that is not a heading, or the font's height when there is
// none. With 40 rows of 24 px and a 1 px frame the list gets 6 * 24 + 2 = 146 px; rows of 50 px
// would need 302 and are capped at 260. An empty list still gets the height of one row.
void MultiSoundPicker::fitList() {
    const int rows = sounds_->rowCount();
    int rowHeight = fontMetrics().height();
    for (int r = 0; r < rows; ++r)
        if (sounds_->entryAt(r).kind != SoundLibraryModel::Kind::heading) {
            rowHeight = list_->sizeHintForRow(r);
            sounds_->setRowHeight(rowHeight);
            break;
        }
    const int frame = 2 * list_->frameWidth();
    const int shown = std::clamp(rows, 1, maxVisibleRows);
    list_->setFixedHeight(std::min(maxListHeight, shown * rowHeight + frame));
    showCount();
}

// Passing this widget as the parent also guards the captured `this`: the callback is not called
// once the widget is gone.
void MultiSoundPicker::add() {
    CustomSoundImport::run(services_, this, true, [this](const auto& imported) {
        if (retired_) return;
        // Read after the dialogs have closed, since the selection may have changed while they were
        // open.
        PathList paths = selected_.get();
        for (const auto& sound : imported)
            if (std::find(paths.begin(), paths.end(), sound.string()) == paths.end())
                paths.push_back(sound.string());
        // A replaced sound may already be ticked; then the list is unchanged and nothing is
        // written.
        if (paths != selected_.get()) selected_.set(std::move(paths));
        // The new sounds in sight, ticked.
        if (const int row = sounds_->rowOf(imported.front().string()); row >= 0) {
            list_->setCurrentIndex(sounds_->index(row, 0));
            list_->scrollTo(sounds_->index(row, 0));
        }
    });
}

// The selection is read at each call, so a preview follows the latest ticks.
void MultiSoundPicker::previewSound() {
    SoundPreview::playOneOf(services_, selected_.get(), defaultSoundName_, preview_);
}

}  // namespace bellwick
