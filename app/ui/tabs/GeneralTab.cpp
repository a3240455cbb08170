/*
 * Builds the general settings page: volume, cooldown, quiet section, app switches, then the reset
 * button and footer links. The check boxes write straight to the store on a toggle, and a store
 * change runs refresh(), which sets them from it with signals blocked, so the two directions don't
 * loop. The slider rows are handed their settings, and refresh() leaves their values alone. The
 * About and reset dialogs open without blocking, one of each at a time.
 */
#include "ui/tabs/GeneralTab.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

#include "qt/Symbols.h"
#include "settings/SettingsStore.h"
#include "ui/ProductInfo.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/LinkButton.h"
#include "ui/controls/SliderRow.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/TintedCheckBox.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/sheets/AboutView.h"
#include "ui/sheets/ResetConfirmation.h"
#include "ui/tabs/QuietSection.h"

namespace bellwick {
namespace {

constexpr std::string_view mutedSymbol = "speaker.slash.fill";
constexpr std::string_view unmutedSymbol = "speaker.wave.2.fill";
constexpr int rowSymbolSize = 16;
const QColor muteTint(0xF0, 0x8A, 0x24);
// The slider rows' value texts: "100%" and "60s" fit.
constexpr int valueWidth = 40;

// Setting a box from the store must not emit toggled, or its handler would write the value back.
// The blocker lifts when it goes out of scope.
void setCheckedQuietly(QCheckBox* box, bool on) {
    const QSignalBlocker block(box);
    box->setChecked(on);
}

QCheckBox* toggle(const QString& label, std::string_view symbol, QWidget* parent) {
    auto* box = new QCheckBox(label, parent);
    box->setIcon(symbolIcon(symbol));
    box->setIconSize(QSize(rowSymbolSize, rowSymbolSize));
    return box;
}

}  // namespace

GeneralTab::GeneralTab(UiServices& services, QWidget* parent)
    : TabPage(services.mainQueue, parent), services_(services) {
    setObjectName(QStringLiteral("generalTab"));
    addSection(buildVolume());
    addSection(buildCooldown());
    quiet_ = new QuietSection(services_.store);
    addSection(quiet_);
    addSection(buildApp());
    reset_ = new QPushButton(symbolIcon("arrow.counterclockwise", QPalette::ButtonText),
                             QStringLiteral("Reset to Defaults"), widget());
    // Not auto-default: in a dialog, Enter could otherwise press it by accident.
    reset_->setAutoDefault(false);
    connect(reset_, &QPushButton::clicked, this, [this] { confirmReset(); });
    // Each goes in before the column's last item, which stays last. With 5 items the button lands
    // at index 4, the gap at 5 and the footer at 6, so count() must be read anew each time.
    column().insertWidget(column().count() - 1, reset_, 0, Qt::AlignHCenter);
    column().insertSpacing(column().count() - 1, 8);
    column().insertWidget(column().count() - 1, buildFooter(), 0, Qt::AlignHCenter);
    // refresh() uses the mute, volume, taskbar and login widgets, so it and the subscription come
    // after the builders.
    refresh();
    storeObservation_ = services_.store.subscribeToChanges([this] { refresh(); });
}

GeneralTab::~GeneralTab() = default;

QWidget* GeneralTab::buildVolume() {
    auto* section = new FormSection(QStringLiteral("Volume"));
    // Tinted orange: its box is filled with it while everything is muted.
    mute_ = new TintedCheckBox(QStringLiteral("Mute All Sounds"), muteTint, section);
    mute_->setIcon(symbolIcon(mutedSymbol));
    mute_->setIconSize(QSize(rowSymbolSize, rowSymbolSize));
    connect(mute_, &QCheckBox::toggled, this, [this](bool on) { services_.store.globalMute = on; });
    section->rows().addWidget(mute_);

    // The row gets the setting itself; refresh() only disables it while everything is muted.
    volume_ = new SliderRow({"speaker.fill", "Quieter"}, QStringLiteral("Volume"),
                            {"speaker.wave.3.fill", "Louder"}, services_.store.globalVolume,
                            {0, 100, 1, "%", valueWidth, 10, 100.0}, section);
    section->rows().addWidget(volume_);
    return section;
}

QWidget* GeneralTab::buildCooldown() {
    auto* section = new FormSection(QStringLiteral("Cooldown"));
    cooldown_ = new SliderRow({"clock.fill", "Cooldown"}, QStringLiteral("Cooldown"), {},
                              services_.store.cooldownSeconds, {1, 60, 1, "s", valueWidth, 5, 1, 1},
                              section);
    section->rows().addWidget(cooldown_);
    auto* caption = new WrappingLabel(
        QStringLiteral("Minimum time between sounds to prevent rapid-fire playback."), section);
    caption->setFont(TextStyle::caption(caption));
    TextStyle::secondary(caption);
    section->rows().addWidget(caption);
    return section;
}

QWidget* GeneralTab::buildApp() {
    auto* section = new FormSection(QStringLiteral("App"));
    // The store keeps this switch as showInDock.
    taskbar_ = toggle(QStringLiteral("Show in Taskbar"), "menubar.dock.rectangle", section);
    connect(taskbar_, &QCheckBox::toggled, this,
            [this](bool on) { services_.store.showInDock = on; });
    section->rows().addWidget(taskbar_);
    login_ = toggle(QStringLiteral("Launch at Login"), "arrow.circlepath", section);
    connect(login_, &QCheckBox::toggled, this,
            [this](bool on) { services_.store.launchAtLogin = on; });
    section->rows().addWidget(login_);
    return section;
}

QWidget* GeneralTab::buildFooter() {
    auto* footer = new QWidget(widget());
    auto* stack = new QVBoxLayout(footer);
    stack->setSpacing(6);
    stack->setContentsMargins(0, 12, 0, 12);
    aboutLink_ = new LinkButton(QStringLiteral("About Bellwick"), footer);
    connect(aboutLink_, &LinkButton::clicked, this, [this] { showAbout(); });
    requestsLink_ = new LinkButton(QStringLiteral("Feature and Bug Requests"), footer);
    const std::string board = ProductInfo::ofThisBuild().featureRequestsUrl;
    requestsLink_->setToolTip(QString::fromStdString(board));
    requestsLink_->setAccessibleDescription(QString::fromStdString(board));
    // With no requests address the link is still made but hidden, so the loop below can treat both
    // links alike.
    requestsLink_->setVisible(!board.empty());
    // board is a local, so the handler keeps its own copy.
    connect(requestsLink_, &LinkButton::clicked, this, [this, board] { openUrl(board); });
    for (LinkButton* link : {aboutLink_, requestsLink_}) {
        link->setFont(TextStyle::footnote(this));
        link->setColorRole(QPalette::WindowText);
        TextStyle::secondary(link);
        stack->addWidget(link, 0, Qt::AlignHCenter);
    }
    return footer;
}

void GeneralTab::refresh() {
    SettingsStore& store = services_.store;
    const bool muted = store.globalMute.get();
    setCheckedQuietly(mute_, muted);
    const std::string_view symbol = muted ? mutedSymbol : unmutedSymbol;
    // refresh() runs on changes to other settings too; comparing first avoids making the same icon
    // again each time.
    if (symbol != muteSymbol_) {
        muteSymbol_ = symbol;
        mute_->setIcon(symbolIcon(symbol));
    }
    // Disabled widgets draw in the palette's disabled colours: the tertiary style.
    volume_->setEnabled(!muted);
    setCheckedQuietly(taskbar_, store.showInDock.get());
    setCheckedQuietly(login_, store.launchAtLogin.get());
}

void GeneralTab::showAbout() {
    // A second click while the view is open does nothing.
    if (about_) return;
    about_ = new AboutView(
        ProductInfo::ofThisBuild(), [this](const std::string& url) { openUrl(url); }, window());
    // open() returns at once, so the view has to delete itself on close; it can't be deleted at
    // the end of this method.
    about_->setAttribute(Qt::WA_DeleteOnClose);
    about_->open();
}

void GeneralTab::confirmReset() {
    if (confirmation_) return;
    confirmation_ = new ResetConfirmation(window());
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    // open() doesn't wait for the answer, so it is handled when the box finishes. That signal
    // comes for a cancel too; resetChosen() tells the two apart.
    connect(confirmation_, &QMessageBox::finished, this, [this] {
        if (confirmation_ && confirmation_->resetChosen()) services_.store.resetToDefaults();
    });
    confirmation_->open();
}

// Uses the opener from the services if one is set, else the desktop's default handler. The
// footer's requests link and the About view's links both come through here.
void GeneralTab::openUrl(const std::string& url) {
    if (services_.openUrl)
        services_.openUrl(url);
    else
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace bellwick
