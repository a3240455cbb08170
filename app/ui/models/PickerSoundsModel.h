#pragma once

#include <QPointer>
#include <QSortFilterProxyModel>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ui/models/SoundLibraryModel.h"

class QWidget;

namespace bellwick {

// What one trigger's picker offers out of the shared library model: the trigger's own default
// voice lines, every "Meme" sound, the built-ins it already uses (never a removed one), and
// the custom sounds; a heading only above a category that keeps a sound. With check marks it
// serves the multi picker's list: a sound is ticked while its path is among the chosen ones.
class PickerSoundsModel final : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    // Built with what it filters by, so the first mapping of the rows is the one shown.
    PickerSoundsModel(SoundLibraryModel& library, QWidget* owner, std::string defaultKey,
                      std::set<std::string> included);

    void setDefaultKey(const std::string& key);
    void setIncluded(std::set<std::string> paths);

    // Ticks, and the action a click on a tick asks for (path, on).
    void setCheckable(std::function<void(const std::string&, bool)> toggled);
    void setChecked(std::set<std::string> paths);
    // The height of a heading row: a list of uniform rows takes every row's from the first.
    void setRowHeight(int height);
    // Built-ins titled with their voice too, "Charger In 1 — Thick Australian": the one-sound
    // picker shows its choice without the heading above it, and seven voices share that name.
    void setTitlesWithVoice(bool withVoice);

    const SoundLibraryModel::Entry& entryAt(int proxyRow) const;
    // The proxy row of a path, or -1.
    int rowOf(const std::string& path) const;
    // Rows that are sounds, not headings; and how many of them are ticked.
    int soundCount() const;
    int checkedCount() const;

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    void refilter();
    void computeAccepted() const;

    SoundLibraryModel& library_;
    QPointer<QWidget> owner_;
    std::string defaultKey_;
    std::set<std::string> included_;
    std::set<std::string> checked_;
    std::function<void(const std::string&, bool)> toggled_;
    mutable std::vector<char> accepted_;
    mutable bool dirty_ = true;
    int rowHeight_ = 0;
    bool withVoice_ = false;
};

}  // namespace bellwick
