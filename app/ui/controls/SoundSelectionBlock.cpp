/*
 * Pairs a pop-up for the selection mode with the picker that fits it, one sound or several, both
 * working on the same bound list of paths. The pop-up only writes the mode; the mode's
 * subscription runs modeChanged(), which swaps the picker, so a change made elsewhere takes the
 * same way. At most one of the two picker pointers is set at a time, and showPicker() is what
 * replaces them.
 */
#include "ui/controls/SoundSelectionBlock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/MultiSoundPicker.h"
#include "ui/controls/PickerRow.h"
#include "ui/controls/SoundPicker.h"
#include "ui/page/TabOrder.h"

namespace bellwick {
namespace {

const char* modeText(SoundSelectionMode mode) {
    return mode == SoundSelectionMode::single ? "One sound" : "Multiple (shuffle)";
}

// The one-sound picker sees the list as its first entry; choosing stores exactly that entry.
Binding<SoundPicker::Path> firstEntry(const Binding<PathList>& paths) {
    // The lambdas hold copies of the binding, so the result may outlive the argument. A list of
    // three reads as its first entry, and reading leaves the others alone; choosing a path
    // replaces all three with that one, and choosing the default or an empty path clears the list.
    return {[paths]() -> SoundPicker::Path {
                const PathList list = paths.get();
                if (list.empty()) return std::nullopt;
                return list.front();
            },
            [paths](SoundPicker::Path path) {
                paths.set(path && !path->empty() ? PathList{*path} : PathList{});
            },
            paths.subscribe};
}

}  // namespace

SoundSelectionBlock::SoundSelectionBlock(UiServices& services, const QString& pickerTitle,
                                         Binding<SoundSelectionMode> mode, Binding<PathList> paths,
                                         const std::string& defaultSoundName,
                                         const QString& singlePickerLabel, QWidget* parent)
    : QWidget(parent),
      services_(services),
      mode_(std::move(mode)),
      paths_(std::move(paths)),
      defaultSoundName_(defaultSoundName),
      singlePickerLabel_(singlePickerLabel),
      modePicker_(new QComboBox(this)),
      layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    auto* modeRow = new QHBoxLayout;
    modeLabel_ = PickerRow::label(pickerTitle, modePicker_, this, true);
    modeRow->addWidget(modeLabel_, 0, Qt::AlignVCenter);
    modeRow->addWidget(modePicker_, 1, Qt::AlignVCenter);
    layout_->addLayout(modeRow);
    // Each row carries its mode as data, which the handler below reads. setCurrentIndex() is given
    // the mode's number as a row, though, so the modes must be listed in the order of their
    // values, from 0.
    for (auto m : allSoundSelectionModes)
        modePicker_->addItem(QString::fromUtf8(modeText(m)), int(m));
    modePicker_->setAccessibleName(pickerTitle);
    connect(modePicker_, &QComboBox::activated, this, [this](int index) {
        mode_.set(SoundSelectionMode(modePicker_->itemData(index).toInt()));
    });

    // Records which mode the picker on screen belongs to; modeChanged() compares with it.
    shown_ = mode_.get();
    modePicker_->setCurrentIndex(int(shown_));
    showPicker(shown_);
    modeSubscription_ = mode_.subscribe([this] { modeChanged(); });
}

void SoundSelectionBlock::setPickerTitle(const QString& title) {
    modeLabel_->setText(title);
    modePicker_->setAccessibleName(title);
}

void SoundSelectionBlock::setDefaultSoundName(const std::string& name) {
    // Kept here as well, because the next picker showPicker() builds starts from it.
    defaultSoundName_ = name;
    if (single_) single_->setDefaultSoundName(name);
    if (multi_) multi_->setDefaultSoundName(name);
}

void SoundSelectionBlock::modeChanged() {
    const SoundSelectionMode now = mode_.get();
    // A notice that leaves the mode as it was must not rebuild the picker, which would lose its
    // focus.
    if (now == shown_) return;
    // Set before the paths are written below, so that a notice arriving in between finds nothing
    // left to do.
    shown_ = now;
    if (now == SoundSelectionMode::single) {
        const PathList paths = paths_.get();
        // One sound means one entry: of three paths the first stays and the others are dropped for
        // good, so going back to several does not bring them back. Done before showPicker(), so
        // the new picker starts from the cut list.
        if (paths.size() > 1) paths_.set({paths.front()});
    }
    modePicker_->setCurrentIndex(int(now));
    showPicker(now);
}

void SoundSelectionBlock::showPicker(SoundSelectionMode mode) {
    // Removed later, not now: the store may still be telling the old picker of this change.
    if (single_) {
        // Until the event loop deletes it, the old picker still exists: retired, it no longer acts
        // on changes, and hidden, it takes no room in the layout beside the new one.
        single_->retire();
        single_->hide();
        single_->deleteLater();
        single_ = nullptr;
    }
    if (multi_) {
        multi_->retire();
        multi_->hide();
        multi_->deleteLater();
        multi_ = nullptr;
    }
    QWidget* picker = nullptr;
    if (mode == SoundSelectionMode::single)
        picker = single_ = new SoundPicker(services_, singlePickerLabel_, firstEntry(paths_),
                                           defaultSoundName_, this);
    else
        picker = multi_ = new MultiSoundPicker(services_, QStringLiteral("Sounds"), paths_,
                                               defaultSoundName_, this);
    layout_->addWidget(picker);
    // A new widget joins the tab order at its end, which would put the picker after controls that
    // stand below it on the page.
    TabOrder::follow(modePicker_, picker);
}

}  // namespace bellwick
