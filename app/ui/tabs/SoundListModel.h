#pragma once

#include <QAbstractListModel>
#include <QString>
#include <filesystem>
#include <vector>

#include "settings/BuiltInCatalogue.h"

namespace bellwick {

// The Sounds tab's list as flat rows: a heading per built-in category, its sounds, the
// "Custom" heading, the custom sounds, and the notes for an empty library or a search without
// a match. The whole library is kept; the search only decides which rows show.
class SoundListModel final : public QAbstractListModel {
  public:
    enum class Kind { heading, sound, note };
    enum Role { KindRole = Qt::UserRole + 1, ExtensionRole, BuiltInRole, PathRole, CategoryRole };

    struct Sound {
        std::filesystem::path path;
        QString category;   // empty for a custom sound
        QString name;       // file name without extension, as shown
        QString extension;  // upper case, without the dot
        QString lowered;    // what the search looks at
        bool operator==(const Sound&) const = default;
    };

    explicit SoundListModel(QObject* parent = nullptr);

    // Rows are rebuilt only when something the user sees changed.
    void setSounds(const Catalogue& visibleBuiltIns,
                   const std::vector<std::filesystem::path>& custom);
    void setSearchText(const QString& searchText);
    // Sounds shown whatever the search, until the search changes: a sound just renamed,
    // imported or brought back stays in sight with its new name.
    void pin(std::vector<std::filesystem::path> sounds);

    // Counted without the search.
    int customCount() const { return int(custom_.size()); }
    int builtInCount() const;

    // The search as it is matched: spaces and tabs trimmed from both ends, lower-cased.
    static QString query(const QString& searchText);
    // How a file name shows: without its extension, control characters made visible.
    static QString displayName(const std::filesystem::path& path);

    Kind kind(int row) const { return rows_[std::size_t(row)].kind; }
    // The sound of a row; none for headings and notes.
    const Sound* sound(int row) const;
    // The first row showing this file, or -1.
    int rowOf(const std::filesystem::path& path) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    struct Category {
        QString name;
        QString lowered;
        std::vector<Sound> sounds;
        bool operator==(const Category&) const = default;
    };
    struct Row {
        Kind kind;
        QString text;                  // heading or note
        const Sound* sound = nullptr;  // into builtIns_ / custom_
    };
    void rebuildRows();

    Catalogue catalogue_;  // what builtIns_ was made from
    std::vector<Category> builtIns_;
    std::vector<Sound> custom_;
    QString searchText_;
    std::vector<std::filesystem::path> pinned_;
    std::vector<Row> rows_;
};

}  // namespace bellwick
