/*
 * Declares a settings page whose controls are held as raw pointers and handed out by reference, so
 * that callers work on the real widgets. The pointers start null and the accessors dereference
 * them unchecked, so each accessor may be called only once the control behind it exists. The two
 * sheets are held through QPointer instead, because they come and go while the page stays.
 */
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <string_view>

#include "qt/UiServices.h"
#include "settings/Setting.h"
#include "ui/controls/SliderRow.h"
#include "ui/controls/TabPage.h"
#include "ui/sheets/AboutView.h"
#include "ui/sheets/ResetConfirmation.h"

namespace bellwick {

class LinkButton;
class QuietSection;

// The first tab: mute, volume and cooldown for every sound, the app's own switches, the reset
// to defaults and the links to the About sheet and the request board.
class GeneralTab final : public TabPage {
  public:
    GeneralTab(UiServices& services, QWidget* parent);
    ~GeneralTab() override;

    QCheckBox& muteToggle() { return *mute_; }
    std::string_view muteSymbol() const { return muteSymbol_; }
    SliderRow& volumeRow() { return *volume_; }
    QSlider& volumeSlider() { return volume_->slider(); }
    QLabel& volumeLabel() { return volume_->valueText(); }
    QSlider& cooldownSlider() { return cooldown_->slider(); }
    QLabel& cooldownLabel() { return cooldown_->valueText(); }
    QuietSection& quietSection() { return *quiet_; }
    QCheckBox& taskbarToggle() { return *taskbar_; }
    QCheckBox& loginToggle() { return *login_; }
    QPushButton& resetButton() { return *reset_; }
    LinkButton& aboutLink() { return *aboutLink_; }
    LinkButton& requestsLink() { return *requestsLink_; }

    // The sheets while they are open (showingAbout, isResetting), else null.
    AboutView* about() const { return about_; }
    // The pointer turns null by itself when the sheet is destroyed, so test the result and do not
    // store it.
    ResetConfirmation* resetConfirmation() const { return confirmation_; }
    void showAbout();
    void confirmReset();

  private:
    QWidget* buildVolume();
    QWidget* buildCooldown();
    QWidget* buildApp();
    QWidget* buildFooter();
    void refresh();
    void openUrl(const std::string& url);

    // Held by reference: the services must outlive the tab.
    UiServices& services_;
    QCheckBox* mute_ = nullptr;
    // A view, not a copy; the characters it points at must outlive it, as those of a string
    // literal do.
    std::string_view muteSymbol_;
    SliderRow* volume_ = nullptr;
    SliderRow* cooldown_ = nullptr;
    QuietSection* quiet_ = nullptr;
    QCheckBox* taskbar_ = nullptr;
    QCheckBox* login_ = nullptr;
    QPushButton* reset_ = nullptr;
    LinkButton* aboutLink_ = nullptr;
    LinkButton* requestsLink_ = nullptr;
    QPointer<AboutView> about_;
    QPointer<ResetConfirmation> confirmation_;
    // Declared last, so it is the first member destroyed, while the others still exist.
    Subscription storeObservation_;
};

}  // namespace bellwick
