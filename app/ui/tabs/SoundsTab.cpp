/*
 * Ties the sound library to a searchable list, with a footer for adding and restoring and an undo
 * bar for taking removals back. User actions go to the library or the undo object, and changes
 * come back through subscriptions to libraryChanged(), which refills the model and repairs the
 * current row. Renames, imports and undos end in showChanged(), which also selects the results.
 * Imports copy on one worker thread that touches the tab only through closures queued to the main
 * thread, and the destructor stops and joins that thread.
 */
#include "ui/tabs/SoundsTab.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Defaults.h"
#include "settings/SettingsStore.h"
#include "sounds/PreviewPlayer.h"
#include "sounds/SoundLibrary.h"
#include "sounds/SoundUndo.h"
#include "ui/controls/SearchBar.h"
#include "ui/controls/SoundPreview.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/page/PageUpkeep.h"
#include "ui/sheets/AudioFileDialog.h"
#include "ui/sheets/DisclaimerSheet.h"
#include "ui/sheets/ImportFailureAlert.h"
#include "ui/sheets/RenameSheet.h"
#include "ui/sheets/ReplaceSheet.h"
#include "ui/tabs/AccessibleSoundList.h"
#include "ui/tabs/SoundListView.h"
#include "ui/tabs/UndoBar.h"

namespace bellwick {
SoundsTab::SoundsTab(UiServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      search_(new SearchBar(QStringLiteral("Search sounds"), this)),
      add_(new QPushButton(QStringLiteral("Add Sound"), this)),
      restore_(new QPushButton(QStringLiteral("Restore hidden built-ins"), this)),
      counts_(new QLabel(this)),
      undo_(std::make_unique<SoundUndo>(services.library, services.store, services.mainQueue)) {
    setObjectName(QStringLiteral("soundsTab"));
    // On the window's colour, as the other tabs' pages: the pane some styles draw under a page
    // is far lighter in dark palettes, and the footer's small text would fade on it.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    installSoundListAccessibility();
    SoundListView::Actions actions;
    // The row callbacks hand over a sound owned by the model; preview and rename pass on just its
    // path.
    actions.play = [this](const SoundListModel::Sound& sound) { preview(sound.path); };
    actions.rename = [this](const SoundListModel::Sound& sound) { startRename(sound.path); };
    actions.remove = [this](const SoundListModel::Sound& sound) { remove(sound); };
    list_ = new SoundListView(model_, std::move(actions), this);
    undoBar_ = new UndoBar(
        *undo_, [this](const std::filesystem::path& sound) { showChanged({sound}); }, this);

    auto* layout = new QVBoxLayout(this);
    // The outer layout has no margins, so the list and the divider reach both edges; the search,
    // undo and footer rows bring their own insets.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 4);
    searchRow->addWidget(search_);
    layout->addLayout(searchRow);
    layout->addWidget(list_, 1);
    auto* barRow = new QVBoxLayout;
    barRow->setContentsMargins(12, 4, 12, 4);
    barRow->addWidget(undoBar_);
    layout->addLayout(barRow);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    footer->setSpacing(6);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add_);
    addRow->addWidget(restore_);
    addRow->addStretch(1);
    counts_->setFont(TextStyle::caption(this));
    TextStyle::secondary(counts_);
    addRow->addWidget(counts_);
    footer->addLayout(addRow);
    auto* note = new WrappingLabel(
        QStringLiteral("You are responsible for any sounds you add. Ensure they comply with "
                       "copyright laws. Bellwick is not liable for user-added content."),
        this);
    note->setFont(TextStyle::caption(this));
    TextStyle::tertiary(note);
    footer->addWidget(note);
    layout->addLayout(footer);

    // Tab: the search, the list, the current row's buttons, the undo bar, the footer.
    PageUpkeep::install(this, this);
    // The shortcut works only while the focus is in this tab or one of its children, so undo
    // elsewhere in the window is left alone.
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    undoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, undoBar_, &UndoBar::takeBack);
    connect(restore_, &QPushButton::clicked, this,
            [this] { services_.library.restoreHiddenBuiltIns(); });
    // A preview that does not belong to this tab gives an empty path, which clears the stop button
    // from the list.
    previewObservation_ = services_.preview.subscribeToChanges([this] {
        list_->setPlaying(SoundPreview::playingFor(services_, this)
                              ? services_.preview.playingFile()
                              : std::filesystem::path());
    });
    connect(&search_->field(), &QLineEdit::textChanged, this,
            [this](const QString& text) { model_.setSearchText(text); });
    connect(add_, &QPushButton::clicked, this, [this] { addSound(); });
    // Imports and scans publish in bursts (two per imported file); one rebuild serves a burst.
    customObservation_ = services_.library.subscribeToCustomSounds([this](const SoundList&) {
        // The first notice of a burst sets the flag and queues a rebuild for the next turn of the
        // event loop; later ones return here. The flag is cleared before the rebuild, so a change
        // published during it queues another.
        if (rebuildPending_) return;
        rebuildPending_ = true;
        QTimer::singleShot(0, this, [this] {
            rebuildPending_ = false;
            libraryChanged();
        });
    });
    // Hiding or restoring a built-in rebuilds at once, without the delay used for custom sounds.
    removedObservation_ = services_.library.subscribeToRemovedKeys(
        [this](const std::set<std::string>&) { libraryChanged(); });
    // Fills the list for the first time, once the widgets it updates exist.
    libraryChanged();
}

SoundsTab::~SoundsTab() {
    // Before the offer it shows goes with the members.
    delete undoBar_;
    // The inner scope releases the mutex before the join. Held any longer, it would block the
    // worker, which needs it after each file, and the join would never return.
    if (pace_) {
        std::lock_guard lock(pace_->mutex);
        pace_->stopping = true;
        pace_->wake.notify_all();
    }
    // A thread object destroyed while joinable ends the program. A copy already under way is
    // finished first, so closing can wait for one file.
    if (importer_.joinable()) importer_.join();
}

void SoundsTab::libraryChanged() {
    // Read before setSounds(), which can make the current index invalid and lose its row number.
    const int keep = list_->currentIndex().row();
    const bool hadCurrent = list_->currentIndex().isValid();
    model_.setSounds(services_.library.visibleBundledSounds(), services_.library.customSounds());
    counts_->setText(QStringLiteral("%1 custom \u00B7 %2 built-in")
                         .arg(model_.customCount())
                         .arg(model_.builtInCount()));
    restore_->setVisible(!services_.library.removedBundledSoundKeys().empty());
    // The row that took the place of a removed one becomes current, so the keyboard goes on
    // from where it was.
    if (hadCurrent && !list_->currentIndex().isValid() && model_.rowCount() > 0) {
        // Looks downwards from the old place for a row that holds a sound, then upwards if there
        // is none. Say row 5 was the last row and is removed, leaving rows 0 to 4 with a heading
        // at 4: min(5, 4) starts at 4, the downward search runs out at 5, and the upward one stops
        // at the sound in row 3.
        int row = std::min(keep, model_.rowCount() - 1);
        while (row < model_.rowCount() && !model_.sound(row)) ++row;
        if (row >= model_.rowCount()) {
            row = std::min(keep, model_.rowCount() - 1);
            while (row >= 0 && !model_.sound(row)) --row;
        }
        // With no sound left in the model the row ends at -1 and nothing becomes current.
        if (row >= 0) list_->setCurrentIndex(model_.index(row));
    }
}

void SoundsTab::preview(const std::filesystem::path& sound) {
    // Acts as a toggle: the sound this tab is already playing stops, and any other one starts.
    if (SoundPreview::playingFor(services_, this) && services_.preview.playingFile() == sound)
        services_.preview.stop();
    else
        SoundPreview::play(services_, sound.string(), this);
}

void SoundsTab::remove(const SoundListModel::Sound& sound) {
    // Asked before the removal, because the focus may sit on a button of the very row that is
    // about to vanish or be rebound.
    const bool keyboardInList =
        list_->hasFocus() || list_->isAncestorOf(QApplication::focusWidget());
    // An empty category marks a custom sound; built-ins are removed by category and path.
    if (sound.category.isEmpty())
        undo_->deleteCustom(sound.path);
    else
        undo_->removeBuiltIn(sound.category.toStdString(), sound.path);
    // Rebuilds now and does not wait for the queued rebuild, so a new current row is in place
    // before the list takes the focus. The sound belongs to the model, so it must not be read
    // after this.
    libraryChanged();
    if (keyboardInList) list_->setFocus(Qt::OtherFocusReason);
}

void SoundsTab::showChanged(const std::vector<std::filesystem::path>& sounds) {
    // The model has to know the new paths before they can be pinned, and they must be pinned
    // before select() looks for their rows.
    libraryChanged();
    // Under a search that no longer matches them they stay in sight, with their new names.
    model_.pin(sounds);
    list_->select(sounds);
}

void SoundsTab::addSound() {
    // The tab may be gone by the time the user answers a sheet, so each later step checks this
    // pointer first.
    QPointer<SoundsTab> self(this);
    DisclaimerSheet::runAfterAcknowledgement(services_.defaults, this, [self] {
        if (!self) return;
        auto files = AudioFileDialog::run(self->services_, AudioFileRequest{self->window(), true});
        if (files.empty()) return;
        ReplaceSheet::askAbout(self->services_.library, self, files,
                               [self](const ImportPlan& plan) {
                                   if (self) self->importInBackground(plan.entries());
                               });
    });
}

void SoundsTab::importInBackground(std::vector<ImportPlan::Entry> files) {
    // Copying can take a while for long recordings; the window keeps painting meanwhile. The
    // library hands each new sound to the main thread itself; the next file waits until the
    // main thread has taken it in, so twenty quick copies do not arrive as one long burst.
    // Files that could not be copied are named in one alert at the end.
    if (importer_.joinable()) importer_.join();
    importing_ = true;
    // Shared by the tab, the worker and the queued closures, so a closure that runs after the tab
    // is gone still has a valid mutex.
    auto pace = std::make_shared<ImportPace>();
    pace_ = pace;
    QPointer<SoundsTab> self(this);
    SoundLibrary& library = services_.library;
    // The library is captured by reference and used off the main thread, so it must outlive the
    // worker. The tab itself is reached only in the closing closure.
    importer_ = std::thread([self, pace, &library, files = std::move(files)] {
        std::vector<std::filesystem::path> added;
        std::vector<ImportFailure> failures;
        for (const auto& file : files) {
            if (auto result = library.importSound(file.source, file.ifTaken()); result.sound)
                added.push_back(*result.sound);
            else
                failures.push_back({file.source, result.error});
            std::unique_lock lock(pace->mutex);
            if (pace->stopping) break;
            // Reset under the lock before the closure is queued; done afterwards, it could wipe
            // out the closure's answer.
            pace->taken = false;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [pace] {
                    std::lock_guard lock(pace->mutex);
                    pace->taken = true;
                    pace->wake.notify_all();
                },
                Qt::QueuedConnection);
            // Waiting releases the mutex so the closure can take it. A busy main thread delays the
            // next file by at most 250 ms, after which the import goes on regardless.
            pace->wake.wait_for(lock, std::chrono::milliseconds(250),
                                [&] { return pace->taken || pace->stopping; });
            if (pace->stopping) break;
        }
        // Queued to the application and not to the tab, which may be destroyed first; the pointer
        // check then drops the result.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, added = std::move(added), failures = std::move(failures)] {
                if (!self) return;
                self->importing_ = false;
                if (!added.empty()) self->showChanged(added);
                ImportFailureAlert::show(self->services_.alerts, self, failures);
            },
            Qt::QueuedConnection);
    });
}

void SoundsTab::startRename(const std::filesystem::path& sound) {
    // One rename at a time: the pointer clears itself when the closed sheet is deleted, which
    // allows the next.
    if (renameSheet_) return;
    auto* sheet = new RenameSheet(QFile::decodeName(sound.stem().string().c_str()), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    renameSheet_ = sheet;
    // open() returns at once, so the work waits for this signal. The path is captured by value
    // because the caller's may belong to a model row that is rebuilt meanwhile.
    connect(sheet, &QDialog::accepted, this, [this, sheet, sound] {
        // A failed rename (a name taken, a separator) leaves the sound as it was.
        if (auto renamed = services_.library.renameCustomSound(sound, sheet->text().toStdString()))
            showChanged({*renamed});
    });
    sheet->open();
}

}  // namespace bellwick
