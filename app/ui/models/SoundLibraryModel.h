#pragma once

#include <QAbstractListModel>
#include <string>
#include <unordered_map>
#include <vector>

#include "settings/BuiltInCatalogue.h"
#include "settings/Setting.h"

namespace bellwick {

class SoundLibrary;
struct UiServices;

// Every sound of the library as one list: a heading row per built-in category followed by its
// files (removed ones included; each picker filters), then a "Custom" heading and the custom
// sounds. Rebuilt whenever the library publishes. Every picker of the window reads this one
// model through its own filter, so a window with a dozen pickers holds the list once.
class SoundLibraryModel final : public QAbstractListModel {
    Q_OBJECT

  public:
    enum class Kind { heading, builtIn, custom };
    struct Entry {
        Kind kind;
        std::string category;  // the heading's text for a heading
        std::string path;      // exact bytes, as the settings hold it; empty for a heading
        QString title;         // file name without extension, on one line
    };
    static constexpr const char* customHeading = "Custom";

    SoundLibraryModel(SoundLibrary& library, Resources resources, QObject* parent = nullptr);
    ~SoundLibraryModel() override;

    // The window's one model, built on first use.
    static SoundLibraryModel& of(UiServices& services);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Entry& entry(int row) const { return entries_[std::size_t(row)]; }
    int size() const { return int(entries_.size()); }
    // The row of a sound's path, or -1.
    int rowOf(const std::string& path) const;
    SoundLibrary& library() { return library_; }
    const Resources& resources() const { return resources_; }
    bool hasCustomSounds() const { return hasCustom_; }

    // A file name as a one-line title: without extension, line breaks shown as spaces, bytes
    // that are not UTF-8 as replacement characters.
    static QString titleOf(const std::string& path);

  private:
    void rebuild();

    SoundLibrary& library_;
    Resources resources_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, int> rows_;
    bool hasCustom_ = false;
    Subscription customSubscription_;
    Subscription removedSubscription_;
};

}  // namespace bellwick
