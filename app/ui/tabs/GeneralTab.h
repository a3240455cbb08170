#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <string_view>

#include "settings/Setting.h"
#include "ui/UiServices.h"
#include "ui/controls/TabPage.h"
#include "ui/sheets/AboutView.h"
#include "ui/sheets/ResetConfirmation.h"

namespace bellwick {

class LinkButton;
class QuietSection;
class SymbolView;

// The first tab: mute, volume and cooldown for every sound, the app's own switches, the reset
// to defaults and the links to the About sheet and the request board.
class GeneralTab final : public TabPage {
  public:
    GeneralTab(UiServices& services, QWidget* parent);
    ~GeneralTab() override;

    // "50%" for 0.505: the percentage cut toward zero.
    static QString volumeText(double volume);
    // "5s": whole seconds cut toward zero.
    static QString cooldownText(double seconds);

    QCheckBox& muteToggle() { return *mute_; }
    std::string_view muteSymbol() const { return muteSymbol_; }
    QWidget& volumeRow() { return *volumeRow_; }
    QSlider& volumeSlider() { return *volume_; }
    QLabel& volumeLabel() { return *volumeText_; }
    QSlider& cooldownSlider() { return *cooldown_; }
    QLabel& cooldownLabel() { return *cooldownText_; }
    QuietSection& quietSection() { return *quiet_; }
    QCheckBox& taskbarToggle() { return *taskbar_; }
    QCheckBox& loginToggle() { return *login_; }
    QPushButton& resetButton() { return *reset_; }
    LinkButton& aboutLink() { return *aboutLink_; }
    LinkButton& requestsLink() { return *requestsLink_; }

    // The sheets while they are open (showingAbout, isResetting), else null.
    AboutView* about() const { return about_; }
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

    UiServices& services_;
    QCheckBox* mute_ = nullptr;
    std::string_view muteSymbol_;
    QWidget* volumeRow_ = nullptr;
    QSlider* volume_ = nullptr;
    QLabel* volumeText_ = nullptr;
    QSlider* cooldown_ = nullptr;
    QLabel* cooldownText_ = nullptr;
    QuietSection* quiet_ = nullptr;
    QCheckBox* taskbar_ = nullptr;
    QCheckBox* login_ = nullptr;
    QPushButton* reset_ = nullptr;
    LinkButton* aboutLink_ = nullptr;
    LinkButton* requestsLink_ = nullptr;
    QPointer<AboutView> about_;
    QPointer<ResetConfirmation> confirmation_;
    Subscription storeObservation_;
};

}  // namespace bellwick
