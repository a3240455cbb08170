/*
 * Lets the user choose one sound path from a pop-up whose rows come from two models joined end to
 * end: a small head with the default option and, at times, a missing file, then the sounds on
 * offer. The bound path is the truth: chosen() and add() write it, and refresh() rebuilds the head
 * and the selected row from it. Changes of the path and resets of the library model lead to
 * refresh() too. After retire() the picker no longer follows or writes the path.
 */
#include "ui/controls/SoundPicker.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QConcatenateTablesProxyModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

#include "qt/Symbols.h"
#include "sounds/SoundLibrary.h"
#include "ui/controls/CustomSoundImport.h"
#include "ui/controls/PickerRow.h"
#include "ui/controls/PreviewToggle.h"
#include "ui/controls/SoundPreview.h"
#include "ui/controls/SymbolButton.h"
#include "ui/models/PickerSoundsModel.h"

namespace bellwick {
namespace {

// The head's rows come first in the joined model, so these are pop-up rows as well.
constexpr int defaultRow = 0;
constexpr int missingRow = 1;  // present only while the chosen path is not on offer

}  // namespace

SoundPicker::SoundPicker(UiServices& services, const QString& label, Binding<Path> soundPath,
                         const std::string& defaultSoundName, QWidget* parent)
    : QWidget(parent),
      services_(services),
      soundPath_(std::move(soundPath)),
      defaultSoundName_(defaultSoundName),
      head_(new QStandardItemModel(this)),
      popup_(new QComboBox(this)),
      add_(new QPushButton(QStringLiteral("Add"), this)),
      preview_(PickerRow::previewButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(PickerRow::label(label, popup_, this), 0, Qt::AlignVCenter);
    row->addWidget(popup_, 1, Qt::AlignVCenter);
    row->addWidget(add_, 0, Qt::AlignVCenter);
    row->addWidget(preview_, 0, Qt::AlignVCenter);

    // Done before the path is read for the sounds model, which would otherwise be built around a
    // removed sound.
    dropRemovedChoice();
    const Path current = soundPath_.get();
    sounds_ =
        new PickerSoundsModel(SoundLibraryModel::of(services), this, defaultSoundName_,
                              current ? std::set<std::string>{*current} : std::set<std::string>{});
    sounds_->setTitlesWithVoice(true);
    // The default option's row, which stays for good; refresh() gives it its text.
    head_->appendRow(new QStandardItem);
    auto* options = new QConcatenateTablesProxyModel(this);
    options->addSourceModel(head_);
    options->addSourceModel(sounds_);
    popup_->setModel(options);
    // Long file names must not widen the window, nor a label, "Add" and the preview beside it
    // push the page into scrolling sideways at the window's narrowest and larger fonts: the
    // pop-up takes what room there is and gives up its width down to ten characters.
    popup_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    popup_->setMinimumContentsLength(10);
    popup_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    popup_->view()->setTextElideMode(Qt::ElideMiddle);
    popup_->setAccessibleName(label);

    // activated comes only from the user, not from setCurrentIndex(), so refresh() can move the
    // selection without storing anything.
    connect(popup_, &QComboBox::activated, this, [this](int row) { chosen(row); });
    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    // Owned by the preview button, so no pointer is kept.
    new PreviewToggle(services_, *preview_, [this] { previewSound(); });
    connect(&SoundLibraryModel::of(services_), &QAbstractItemModel::modelReset, this,
            [this] { refresh(); });
    pathSubscription_ = soundPath_.subscribe([this] { refresh(); });
    removedSubscription_ = services_.library.subscribeToRemovedKeys(
        [this](const std::set<std::string>&) { dropRemovedChoice(); });

    refresh();
}

// The pop-up and library model connections stay in place until the widget is deleted; the flag
// makes refresh(), chosen() and a late import do nothing in that time.
void SoundPicker::retire() {
    retired_ = true;
    pathSubscription_.reset();
    removedSubscription_.reset();
}

void SoundPicker::setDefaultSoundName(const std::string& name) {
    if (name == defaultSoundName_) return;
    defaultSoundName_ = name;
    sounds_->setDefaultKey(name);
    refresh();
}

void SoundPicker::dropRemovedChoice() {
    if (retired_) return;
    const Path current = soundPath_.get();
    // A removed built-in falls back to the default option. A path that is just not on offer is
    // kept, and refresh() shows it as not found.
    if (current && services_.library.isRemovedBuiltIn(*current)) soundPath_.set(std::nullopt);
}

void SoundPicker::refresh() {
    // A call that arrives while the models are being changed below is dropped; the one under way
    // finishes the work.
    if (retired_ || refreshing_) return;
    refreshing_ = true;
    const Path current = soundPath_.get();
    // The current path is handed over before rowOf() is asked, because the list of sounds depends
    // on it.
    sounds_->setIncluded(current ? std::set<std::string>{*current} : std::set<std::string>{});
    head_->item(defaultRow)
        ->setText(QString::fromStdString(defaultSoundName_) + QStringLiteral(" (default)"));
    // Negative when the path is not among the sounds offered.
    const int offered = current ? sounds_->rowOf(*current) : -1;
    const bool missing = current && offered < 0;
    if (missing) {
        const QString text =
            SoundLibraryModel::titleOf(*current) + QStringLiteral(" (file not found)");
        // The row may still be there from the last refresh, with another path's name; it is then
        // reused, so the head never has more than two rows.
        if (head_->rowCount() == 1) head_->appendRow(new QStandardItem);
        head_->item(missingRow)->setText(text);
        // Enabled but not selectable: it can be shown as the current row, yet not picked from the
        // list.
        head_->item(missingRow)->setFlags(Qt::ItemIsEnabled);
    } else if (head_->rowCount() > 1) {
        head_->removeRow(missingRow);
    }
    // Worked out after the head has gained or lost its second row, as the sounds start right below
    // it. With one head row, a sound at 2 in its own model is pop-up row 3, and chosen(3) takes
    // the 1 off again.
    int row = defaultRow;
    if (missing)
        row = missingRow;
    else if (current)
        row = head_->rowCount() + offered;
    popup_->setCurrentIndex(row);
    refreshing_ = false;
}

void SoundPicker::chosen(int row) {
    if (retired_) return;
    const int heads = head_->rowCount();
    if (row == defaultRow) {
        soundPath_.set(std::nullopt);
    } else if (row >= heads) {
        // The missing row, 1 while the head has two rows, matches neither branch, so the path
        // stays as it is.
        const auto& entry = sounds_->entryAt(row - heads);
        if (entry.kind != SoundLibraryModel::Kind::heading) soundPath_.set(entry.path);
    }
    // Puts the pop-up back on the stored path when the row picked was a heading and changed
    // nothing.
    refresh();
}

void SoundPicker::add() {
    CustomSoundImport::run(services_, this, false, [this](const auto& imported) {
        // The picker may have been retired by the time the import reports back, and must not write
        // the path then.
        if (retired_) return;
        soundPath_.set(imported.front().string());
        // Passing the preview button as the starter makes it the stop button for this sound.
        SoundPreview::play(services_, imported.front().string(), preview_);
    });
}

void SoundPicker::previewSound() {
    const Path current = soundPath_.get();
    std::vector<std::string> candidates;
    // With no path the list stays empty, which makes playOneOf() turn to the default sounds.
    if (current && !current->empty()) candidates.push_back(*current);
    SoundPreview::playOneOf(services_, candidates, defaultSoundName_, preview_);
}

}  // namespace bellwick
