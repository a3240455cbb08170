/*
 * Flattens the library's sounds into one vector of rows, with a map from path to row beside it.
 * The constructor fills both, and a notice of changed custom sounds fills them again inside a
 * model reset. A notice of removed keys resets without rebuilding, because removed sounds keep
 * their rows here and only the filters above drop them. rebuild() alone writes the rows, the map
 * and hasCustom_, so the three agree.
 */
#include "ui/models/SoundLibraryModel.h"

#include <filesystem>

#include "qt/UiServices.h"
#include "settings/SettingsStore.h"
#include "sounds/SoundLibrary.h"

namespace bellwick {

SoundLibraryModel::SoundLibraryModel(SoundLibrary& library, Resources resources, QObject* parent)
    : QAbstractListModel(parent), library_(library), resources_(std::move(resources)) {
    rebuild();
    customSubscription_ = library_.subscribeToCustomSounds([this](const SoundList&) {
        // The reset must enclose the rebuild: the entries are replaced wholesale, so row numbers
        // and Entry references taken earlier no longer hold.
        beginResetModel();
        rebuild();
        endResetModel();
    });
    // The pickers' filters consult the removals; a reset makes each of them filter again.
    removedSubscription_ = library_.subscribeToRemovedKeys([this](const std::set<std::string>&) {
        beginResetModel();
        endResetModel();
    });
}

SoundLibraryModel::~SoundLibraryModel() = default;

SoundLibraryModel& SoundLibraryModel::of(UiServices& services) {
    // Later calls return the model kept in `services`. It refers to services.library, which has to
    // outlive it.
    if (!services.soundModel)
        services.soundModel =
            std::make_shared<SoundLibraryModel>(services.library, services.store.resources());
    return *services.soundModel;
}

QString SoundLibraryModel::titleOf(const std::string& path) {
    QString title = QString::fromStdString(std::filesystem::path(path).stem().string());
    // Characters are swapped one for one, so the stem "a", line break, "b" becomes "a b".
    for (auto& c : title)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return title;
}

void SoundLibraryModel::rebuild() {
    entries_.clear();
    rows_.clear();
    for (const auto& [category, urls] : library_.bundledSounds()) {
        entries_.push_back({Kind::heading, category, {}, QString::fromStdString(category)});
        for (const auto& url : urls)
            entries_.push_back({Kind::builtIn, category, url.string(), titleOf(url.string())});
    }
    const auto& custom = library_.customSounds();
    hasCustom_ = !custom.empty();
    if (hasCustom_) {
        entries_.push_back({Kind::heading, customHeading, {}, QString::fromLatin1(customHeading)});
        for (const auto& url : custom)
            entries_.push_back({Kind::custom, customHeading, url.string(), titleOf(url.string())});
    }
    // Numbered once the list is complete: categories of two and one sounds plus one custom sound
    // put headings at rows 0, 3 and 5. emplace() keeps the first entry, so a path listed twice
    // maps to its upper row.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].path.empty()) rows_.emplace(entries_[i].path, int(i));
}

int SoundLibraryModel::rowOf(const std::string& path) const {
    auto it = rows_.find(path);
    return it == rows_.end() ? -1 : it->second;
}

int SoundLibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant SoundLibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(entries_.size())) return {};
    const Entry& e = entries_[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return e.title;
        case Qt::ToolTipRole:
            if (e.kind == Kind::heading) return {};
            return QString::fromStdString(std::filesystem::path(e.path).filename().string());
        default:
            return {};
    }
}

Qt::ItemFlags SoundLibraryModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (entries_[std::size_t(index.row())].kind == Kind::heading) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace bellwick
