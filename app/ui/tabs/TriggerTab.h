#pragma once

#include <QString>
#include <string_view>
#include <vector>

#include "qt/UiServices.h"
#include "settings/Setting.h"
#include "ui/controls/TabPage.h"
#include "ui/controls/TriggerSection.h"

class QCheckBox;

namespace bellwick {

// What the four trigger tabs share: a first section with the group switch, and sections that
// show only while it is on (hidden, they keep their values).
class TriggerTab : public TabPage {
    Q_OBJECT

  public:
    QCheckBox& groupSwitch() { return *groupSwitch_; }
    // Builds the sections now if they are not yet: they are built when the tab is first shown,
    // or when the settings window gets it ready.
    void ensureBuilt();

  protected:
    TriggerTab(UiServices& services, const QString& groupToggle, Setting<bool>& group,
               QWidget* parent);

    // The sections after the group switch.
    virtual void build() = 0;
    void showEvent(QShowEvent* event) override;

    // Adds a section that follows the group switch.
    void addGroupSection(QWidget* section);
    TriggerSection* addTrigger(std::string_view defaultSoundKey,
                               const TriggerSection::Texts& texts);
    UiServices& services_;

  private:
    bool built_ = false;
    QCheckBox* groupSwitch_;
};

}  // namespace bellwick
