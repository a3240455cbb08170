/*
 * Narrows the shared sound library to the rows one picker offers, and adds ticks, heading styles
 * and longer titles on top. The choice is computed for all rows in one pass and cached; setters
 * and library resets mark it stale, and the next filter query rebuilds it. Ticks are held here but
 * changed from outside: a click goes to the callback, and the owner answers through setChecked().
 */
#include "ui/models/PickerSoundsModel.h"

#include <QSize>
#include <QWidget>
#include <unordered_set>

#include "sounds/SoundLibrary.h"
#include "ui/controls/TextStyle.h"

namespace bellwick {

using Kind = SoundLibraryModel::Kind;

PickerSoundsModel::PickerSoundsModel(SoundLibraryModel& library, QWidget* owner,
                                     std::string defaultKey, std::set<std::string> included)
    : QSortFilterProxyModel(owner),
      library_(library),
      owner_(owner),
      defaultKey_(std::move(defaultKey)),
      included_(std::move(included)) {
    // Before the proxy maps the new rows, the choice of rows is stale.
    connect(&library_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { dirty_ = true; });
    // Rows are chosen again on refilter() or a library reset, not whenever a source row's data
    // changes.
    setDynamicSortFilter(false);
    setSourceModel(&library_);
}

// The default sound takes part in what the library offers, so a new key can change the rows.
void PickerSoundsModel::setDefaultKey(const std::string& key) {
    if (key == defaultKey_) return;
    defaultKey_ = key;
    refilter();
}

void PickerSoundsModel::setIncluded(std::set<std::string> paths) {
    if (paths == included_) return;
    included_ = std::move(paths);
    refilter();
}

// An empty function turns the check boxes off: data(), flags() and setData() all test it.
void PickerSoundsModel::setCheckable(std::function<void(const std::string&, bool)> toggled) {
    toggled_ = std::move(toggled);
}

// Ticks do not affect which rows are shown, so views are told to redraw and nothing is filtered
// again. The callback is not called, which keeps an owner's update from echoing back.
void PickerSoundsModel::setChecked(std::set<std::string> paths) {
    if (paths == checked_) return;
    checked_ = std::move(paths);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// Applies to headings only; 0 or less leaves their height to the view.
void PickerSoundsModel::setRowHeight(int height) { rowHeight_ = height; }

void PickerSoundsModel::setTitlesWithVoice(bool withVoice) { withVoice_ = withVoice; }

void PickerSoundsModel::refilter() {
    // Must come before invalidateFilter(), which queries the rows at once and would otherwise read
    // the old choice.
    dirty_ = true;
    invalidateFilter();
}

// A heading is kept only if a row below it, before the next heading, is kept. For heading,
// unoffered built-in, offered built-in, custom, the result is 1, 0, 1, 1.
void PickerSoundsModel::computeAccepted() const {
    dirty_ = false;
    std::unordered_set<std::string> offered;
    for (const auto& category : library_.library().pickerBundledSounds(defaultKey_, included_))
        for (const auto& url : category.urls) offered.insert(url.string());
    const int n = library_.size();
    accepted_.assign(std::size_t(n), 0);
    int heading = -1;
    for (int row = 0; row < n; ++row) {
        const auto& e = library_.entry(row);
        if (e.kind == Kind::heading) {
            heading = row;
            continue;
        }
        // Custom sounds are kept whatever the library offers for this picker.
        const bool keep = e.kind == Kind::custom || offered.count(e.path) > 0;
        accepted_[std::size_t(row)] = keep ? 1 : 0;
        if (keep && heading >= 0) accepted_[std::size_t(heading)] = 1;
    }
}

bool PickerSoundsModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // The size test also catches a library whose row count changed without a reset.
    if (dirty_ || accepted_.size() != std::size_t(library_.size())) computeAccepted();
    return sourceRow < int(accepted_.size()) && accepted_[std::size_t(sourceRow)];
}

const SoundLibraryModel::Entry& PickerSoundsModel::entryAt(int proxyRow) const {
    // The row must exist in this proxy; the reference points into the library and lasts no longer
    // than its entries do.
    return library_.entry(mapToSource(index(proxyRow, 0)).row());
}

int PickerSoundsModel::rowOf(const std::string& path) const {
    const int source = library_.rowOf(path);
    if (source < 0) return -1;
    // A sound the library has but this picker filters out maps to an invalid index, whose row is
    // also -1.
    return mapFromSource(library_.index(source, 0)).row();
}

int PickerSoundsModel::soundCount() const {
    int sounds = 0;
    for (int r = 0; r < rowCount(); ++r) sounds += entryAt(r).kind != Kind::heading;
    return sounds;
}

// Counts ticks on listed rows only, so a checked path that is filtered out is not included and the
// count can be smaller than the checked set.
int PickerSoundsModel::checkedCount() const {
    int ticked = 0;
    for (int r = 0; r < rowCount(); ++r) {
        const auto& e = entryAt(r);
        ticked += e.kind != Kind::heading && checked_.count(e.path) > 0;
    }
    return ticked;
}

QVariant PickerSoundsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto& e = entryAt(index.row());
    // Roles not answered in these branches fall through to the library's own data.
    if (e.kind == Kind::heading) {
        if (role == Qt::FontRole && owner_) return TextStyle::caption(owner_);
        if (role == Qt::ForegroundRole && owner_)
            return QBrush(TextStyle::secondaryColor(owner_->palette()));
        if (role == Qt::AccessibleDescriptionRole) return QStringLiteral("heading");
        if (role == Qt::SizeHintRole && rowHeight_ > 0) return QSize(1, rowHeight_);
    } else if (role == Qt::CheckStateRole && toggled_) {
        return checked_.count(e.path) ? Qt::Checked : Qt::Unchecked;
    } else if (withVoice_ && e.kind == Kind::builtIn &&
               (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)) {
        return e.title + QStringLiteral(" \u2014 ") + QString::fromStdString(e.category);
    }
    return QSortFilterProxyModel::data(index, role);
}

Qt::ItemFlags PickerSoundsModel::flags(const QModelIndex& index) const {
    auto flags = QSortFilterProxyModel::flags(index);
    // Headings never become checkable.
    if (index.isValid() && toggled_ && entryAt(index.row()).kind != Kind::heading)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool PickerSoundsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !toggled_ || !index.isValid()) return false;
    const auto& e = entryAt(index.row());
    if (e.kind == Kind::heading) return false;
    const std::string path = e.path;  // the call may reset the model under us
    // Anything but a full check counts as off. The tick is not stored here, so it shows only once
    // setChecked() brings it back.
    toggled_(path, value.toInt() == Qt::Checked);
    return true;
}

}  // namespace bellwick
