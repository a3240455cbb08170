/*
 * Keeps the library as built-in categories and custom sounds, and flattens it into rows of
 * headings, sounds and notes. setSounds(), setSearchText() and pin() each change an input and call
 * rebuildRows() within a model reset; the lookups and data() only read the finished rows. Rows
 * point straight into builtIns_ and custom_, so neither may change without a rebuild. For the same
 * reason a pointer from sound() may dangle after the next setSounds(), and callers copy what they
 * want to keep.
 */
#include "ui/tabs/SoundListModel.h"

#include <QFile>
#include <algorithm>
#include <unordered_map>

namespace bellwick {
namespace {

// "Soft Bell.wav" gives the name "Soft Bell", the extension "WAV" and the search text "soft bell".
// An empty category marks the sound as custom, which data() and the view rely on.
SoundListModel::Sound makeSound(const std::filesystem::path& path, const QString& category) {
    SoundListModel::Sound sound;
    sound.path = path;
    sound.category = category;
    sound.name = SoundListModel::displayName(path);
    QString extension = QFile::decodeName(path.extension().string().c_str());
    if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
    sound.extension = extension.toUpper();
    sound.lowered = QFile::decodeName(path.stem().string().c_str()).toLower();
    return sound;
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

}  // namespace

// Rebuilding here means that an empty model already shows the "Custom" heading and its note.
SoundListModel::SoundListModel(QObject* parent) : QAbstractListModel(parent) { rebuildRows(); }

// Blanks inside the text stay: "  Soft Bell " becomes "soft bell". If there is nothing but blanks,
// begin meets end and the result is empty, which rebuildRows() takes as no search.
QString SoundListModel::query(const QString& searchText) {
    qsizetype begin = 0, end = searchText.size();
    while (begin < end && isBlank(searchText[begin])) ++begin;
    while (end > begin && isBlank(searchText[end - 1])) --end;
    return searchText.mid(begin, end - begin).toLower();
}

QString SoundListModel::displayName(const std::filesystem::path& path) {
    QString name = QFile::decodeName(path.stem().string().c_str());
    // A newline in a file name would break the row in two.
    for (auto& c : name)
        if (c.category() == QChar::Other_Control) c = QChar(0xFFFD);
    return name;
}

void SoundListModel::setSounds(const Catalogue& visibleBuiltIns,
                               const std::vector<std::filesystem::path>& custom) {
    // Both parts are compared first, since a reset makes views drop their selection and current
    // row. Custom sounds are compared by path and order, so the same files in another order count
    // as a change.
    const bool sameBuiltIns = visibleBuiltIns == catalogue_;
    bool sameCustom = custom.size() == custom_.size();
    // The size check comes first and ends the loop at once when it fails, which keeps custom_[i]
    // in range.
    for (std::size_t i = 0; sameCustom && i < custom.size(); ++i)
        sameCustom = custom[i] == custom_[i].path;
    if (sameBuiltIns && sameCustom) return;

    std::vector<Category> builtIns;
    if (!sameBuiltIns) {
        builtIns.reserve(visibleBuiltIns.size());
        for (const auto& [category, urls] : visibleBuiltIns) {
            Category c{QString::fromStdString(category), {}, {}};
            c.lowered = c.name.toLower();
            c.sounds.reserve(urls.size());
            for (const auto& url : urls) c.sounds.push_back(makeSound(url, c.name));
            builtIns.push_back(std::move(c));
        }
    }
    std::vector<Sound> customSounds;
    if (!sameCustom) {
        // Sounds already known keep their entries; only new files are looked at.
        std::unordered_map<std::string, const Sound*> known;
        known.reserve(custom_.size());
        // These pointers lead into custom_, so it must stay untouched until the entries have been
        // copied. Of two equal paths, emplace keeps the first.
        for (const auto& s : custom_) known.emplace(s.path.native(), &s);
        customSounds.reserve(custom.size());
        for (const auto& path : custom) {
            auto it = known.find(path.native());
            customSounds.push_back(it != known.end() ? *it->second : makeSound(path, {}));
        }
    }
    // The new lists are complete by now, so the reset covers only the swap and the rebuild. The
    // rebuild must follow the swap, as the old rows point into the replaced vectors.
    beginResetModel();
    if (!sameBuiltIns) {
        builtIns_ = std::move(builtIns);
        // Must change together with builtIns_: the next call compares against it to decide whether
        // the categories are made anew.
        catalogue_ = visibleBuiltIns;
    }
    if (!sameCustom) custom_ = std::move(customSounds);
    rebuildRows();
    endResetModel();
}

void SoundListModel::setSearchText(const QString& searchText) {
    // Compared as typed, not as matched. A trailing space therefore counts as a change and drops
    // the pins, though the same sounds match.
    if (searchText == searchText_) return;
    beginResetModel();
    searchText_ = searchText;
    pinned_.clear();
    rebuildRows();
    endResetModel();
}

// Call this after setSearchText(), which clears the pins.
void SoundListModel::pin(std::vector<std::filesystem::path> sounds) {
    if (sounds == pinned_) return;
    beginResetModel();
    pinned_ = std::move(sounds);
    rebuildRows();
    endResetModel();
}

int SoundListModel::builtInCount() const {
    int count = 0;
    for (const auto& c : builtIns_) count += int(c.sounds.size());
    return count;
}

// With the search "bell", a category called "Bells" shows whole, while another shows only its
// sounds with "bell" in the name and its pinned ones. The order of the library is kept; pinned
// sounds are not moved to the top.
void SoundListModel::rebuildRows() {
    const QString q = query(searchText_);
    auto pinned = [this](const Sound& s) {
        return std::find(pinned_.begin(), pinned_.end(), s.path) != pinned_.end();
    };
    rows_.clear();
    bool anyShown = false;
    for (const auto& c : builtIns_) {
        const bool whole = q.isEmpty() || c.lowered.contains(q);
        // Where this category's heading would go. As long as it equals rows_.size() nothing of the
        // category has been added, so the heading is pushed just before the first sound that
        // passes, and a category without one leaves no heading.
        std::size_t heading = rows_.size();
        for (const auto& s : c.sounds) {
            if (!whole && !s.lowered.contains(q) && !pinned(s)) continue;
            if (heading == rows_.size()) rows_.push_back({Kind::heading, c.name});
            rows_.push_back({Kind::sound, {}, &s});
        }
        anyShown = anyShown || heading != rows_.size();
    }
    std::size_t customHeading = rows_.size();
    for (const auto& s : custom_) {
        // The heading "Custom" is not searched, unlike the names of built-in categories.
        if (!q.isEmpty() && !s.lowered.contains(q) && !pinned(s)) continue;
        if (customHeading == rows_.size())
            rows_.push_back({Kind::heading, QStringLiteral("Custom")});
        rows_.push_back({Kind::sound, {}, &s});
    }
    anyShown = anyShown || customHeading != rows_.size();
    // The loop above added nothing when custom_ is empty, so the heading cannot appear twice.
    if (q.isEmpty() && custom_.empty()) {
        rows_.push_back({Kind::heading, QStringLiteral("Custom")});
        rows_.push_back({Kind::note, QStringLiteral("No custom sounds yet.")});
    }
    // A pinned sound counts as shown and so keeps this note away. The note quotes the search as
    // typed, not trimmed or lower-cased.
    if (!q.isEmpty() && !anyShown)
        rows_.push_back({Kind::note, QStringLiteral("No sounds match \u201C") + searchText_ +
                                         QStringLiteral("\u201D")});
}

const SoundListModel::Sound* SoundListModel::sound(int row) const {
    if (row < 0 || row >= int(rows_.size())) return nullptr;
    return rows_[std::size_t(row)].sound;
}

// A sound hidden by the search gives -1 although it is in the library. Paths are compared row by
// row, so the cost grows with the list.
int SoundListModel::rowOf(const std::filesystem::path& path) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].sound && rows_[i].sound->path == path) return int(i);
    return -1;
}

int SoundListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is an item, and items have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SoundListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return row.sound ? row.sound->name : row.text;
        case Qt::AccessibleTextRole:
            // A screen reader gets on one line what the row shows in parts, such as "Soft Bell,
            // WAV, Built-in".
            if (!row.sound) return row.text;
            return row.sound->category.isEmpty()
                       ? row.sound->name + QStringLiteral(", ") + row.sound->extension
                       : row.sound->name + QStringLiteral(", ") + row.sound->extension +
                             QStringLiteral(", Built-in");
        case Qt::ToolTipRole:
            return row.sound
                       ? QVariant(QFile::decodeName(row.sound->path.filename().string().c_str()))
                       : QVariant();
        case KindRole:
            return int(row.kind);
        case ExtensionRole:
            return row.sound ? row.sound->extension : QString();
        case BuiltInRole:
            return row.sound && !row.sound->category.isEmpty();
        case PathRole:
            return row.sound ? QFile::decodeName(row.sound->path.string().c_str()) : QString();
        case CategoryRole:
            return row.sound ? row.sound->category : QString();
        default:
            return {};
    }
}

Qt::ItemFlags SoundListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return Qt::NoItemFlags;
    // Without flags, headings and notes can be neither selected nor made current by the user.
    if (rows_[std::size_t(index.row())].kind != Kind::sound) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace bellwick
