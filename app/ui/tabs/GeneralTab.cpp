#include "ui/tabs/GeneralTab.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "qt/Symbols.h"
#include "settings/SettingsStore.h"
#include "ui/ProductInfo.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/LinkButton.h"
#include "ui/controls/SymbolView.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/sheets/AboutView.h"
#include "ui/sheets/ResetConfirmation.h"
#include "ui/tabs/QuietSection.h"

namespace bellwick {
namespace {

constexpr std::string_view mutedSymbol = "speaker.slash.fill";
constexpr std::string_view unmutedSymbol = "speaker.wave.2.fill";
constexpr int rowSymbolSize = 16;

// Cut toward zero, but a product like 0.29 × 100 = 28.999… still counts as the 29 it stands for.
long long wholePart(double value) { return static_cast<long long>(std::trunc(value + 1e-9)); }

// The value text of a slider row: 40 wide, right-aligned. The desktop's UI fonts (DejaVu Sans,
// Noto Sans, Cantarell) draw digits of one width, so the text does not jitter while dragging.
QLabel* valueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setMinimumWidth(40);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

struct NamedSymbol {
    std::string_view symbol;
    const char* name = nullptr;
};

struct SliderRow {
    QWidget* row;
    QSlider* slider;
    QLabel* value;
};

// A symbol, a slider that takes the room, an optional second symbol and the value text.
SliderRow sliderRow(QWidget* parent, NamedSymbol leading, const char* name, NamedSymbol trailing) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new SymbolView(leading.symbol, rowSymbolSize, QString::fromLatin1(leading.name), row));
    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setAccessibleName(QString::fromLatin1(name));
    layout->addWidget(slider, 1);
    if (trailing.name)
        layout->addWidget(new SymbolView(trailing.symbol, rowSymbolSize,
                                         QString::fromLatin1(trailing.name), row));
    QLabel* value = valueLabel(row);
    layout->addWidget(value);
    return {row, slider, value};
}

void setSliderQuietly(QSlider* slider, int value) {
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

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

QString GeneralTab::volumeText(double volume) {
    return QStringLiteral("%1%").arg(wholePart(volume * 100.0));
}

QString GeneralTab::cooldownText(double seconds) {
    return QStringLiteral("%1s").arg(wholePart(seconds));
}

GeneralTab::GeneralTab(UiServices& services, QWidget* parent)
    : TabPage(parent), services_(services) {
    setObjectName(QStringLiteral("generalTab"));
    addSection(buildVolume());
    addSection(buildCooldown());
    quiet_ = new QuietSection(services_.store);
    addSection(quiet_);
    addSection(buildApp());
    reset_ = new QPushButton(symbolIcon("arrow.counterclockwise"),
                             QStringLiteral("Reset to Defaults"), widget());
    reset_->setAutoDefault(false);
    connect(reset_, &QPushButton::clicked, this, [this] { confirmReset(); });
    column().insertWidget(column().count() - 1, reset_, 0, Qt::AlignHCenter);
    column().insertSpacing(column().count() - 1, 8);
    column().insertWidget(column().count() - 1, buildFooter(), 0, Qt::AlignHCenter);
    refresh();
    storeObservation_ = services_.store.subscribeToChanges([this] { refresh(); });
}

GeneralTab::~GeneralTab() = default;

QWidget* GeneralTab::buildVolume() {
    auto* section = new FormSection(QStringLiteral("Volume"));
    mute_ = toggle(QStringLiteral("Mute All Sounds"), mutedSymbol, section);
    // The on colour of the switch where the style draws one.
    QPalette tint = mute_->palette();
    tint.setColor(QPalette::Highlight, QColor(0xF0, 0x8A, 0x24));
    mute_->setPalette(tint);
    connect(mute_, &QCheckBox::toggled, this, [this](bool on) { services_.store.globalMute = on; });
    section->rows().addWidget(mute_);

    SliderRow volume = sliderRow(section, {"speaker.fill", "Quieter"}, "Volume",
                                 {"speaker.wave.3.fill", "Louder"});
    volumeRow_ = volume.row;
    volume_ = volume.slider;
    volumeText_ = volume.value;
    volume_->setRange(0, 100);
    volume_->setPageStep(10);
    connect(volume_, &QSlider::valueChanged, this,
            [this](int percent) { services_.store.globalVolume = percent / 100.0; });
    section->rows().addWidget(volumeRow_);
    return section;
}

QWidget* GeneralTab::buildCooldown() {
    auto* section = new FormSection(QStringLiteral("Cooldown"));
    SliderRow row = sliderRow(section, {"clock.fill", "Cooldown"}, "Cooldown", {});
    cooldown_ = row.slider;
    cooldownText_ = row.value;
    cooldown_->setRange(1, 60);
    cooldown_->setSingleStep(1);
    cooldown_->setPageStep(5);
    connect(cooldown_, &QSlider::valueChanged, this,
            [this](int seconds) { services_.store.cooldownSeconds = double(seconds); });
    section->rows().addWidget(row.row);
    auto* caption = new WrappingLabel(
        QStringLiteral("Minimum time between sounds to prevent rapid-fire playback."), section);
    caption->setFont(TextStyle::caption(caption));
    TextStyle::secondary(caption);
    section->rows().addWidget(caption);
    return section;
}

QWidget* GeneralTab::buildApp() {
    auto* section = new FormSection(QStringLiteral("App"));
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
    requestsLink_->setVisible(!board.empty());
    connect(requestsLink_, &LinkButton::clicked, this, [this, board] { openUrl(board); });
    for (LinkButton* link : {aboutLink_, requestsLink_}) {
        link->setFont(TextStyle::footnote(this));
        link->setColorRole(QPalette::PlaceholderText);
        stack->addWidget(link, 0, Qt::AlignHCenter);
    }
    return footer;
}

void GeneralTab::refresh() {
    SettingsStore& store = services_.store;
    const bool muted = store.globalMute.get();
    setCheckedQuietly(mute_, muted);
    const std::string_view symbol = muted ? mutedSymbol : unmutedSymbol;
    if (symbol != muteSymbol_) {
        muteSymbol_ = symbol;
        mute_->setIcon(symbolIcon(symbol));
    }
    // Disabled widgets draw in the palette's disabled colours: the tertiary style.
    volumeRow_->setEnabled(!muted);
    const double volume = store.globalVolume.get();
    setSliderQuietly(volume_, int(wholePart(volume * 100.0)));
    volumeText_->setText(volumeText(volume));
    const double cooldown = store.cooldownSeconds.get();
    setSliderQuietly(cooldown_, int(std::clamp<long long>(wholePart(cooldown), 1, 60)));
    cooldownText_->setText(cooldownText(cooldown));
    setCheckedQuietly(taskbar_, store.showInDock.get());
    setCheckedQuietly(login_, store.launchAtLogin.get());
}

void GeneralTab::showAbout() {
    if (about_) return;
    about_ = new AboutView(
        ProductInfo::ofThisBuild(), [this](const std::string& url) { openUrl(url); }, window());
    about_->setAttribute(Qt::WA_DeleteOnClose);
    about_->open();
}

void GeneralTab::confirmReset() {
    if (confirmation_) return;
    confirmation_ = new ResetConfirmation(window());
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmation_, &QMessageBox::finished, this, [this] {
        if (confirmation_ && confirmation_->resetChosen()) services_.store.resetToDefaults();
    });
    confirmation_->open();
}

void GeneralTab::openUrl(const std::string& url) {
    if (services_.openUrl)
        services_.openUrl(url);
    else
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace bellwick
