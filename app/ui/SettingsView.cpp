#include "ui/SettingsView.h"

#include <QLabel>
#include <QVBoxLayout>
#include <array>

#include "platform/Defaults.h"
#include "shell/Symbols.h"

namespace bellwick {
namespace {

struct TabRow {
    const char* label;
    std::string_view symbol;
};

constexpr std::array<TabRow, 7> tabRows{{
    {"General", "gearshape"},
    {"Battery", "battery.100"},
    {"CPU", "cpu"},
    {"WiFi", "wifi"},
    {"USB", "cable.connector"},
    {"Agents", "sparkles"},
    {"Sounds", "music.note.list"},
}};

}  // namespace

SettingsView::SettingsView(UiServices& services, QWidget* parent)
    : QWidget(parent), services_(services), tabs_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("settingsView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    setMinimumSize(550, 400);
    const bool agentsSeen = services_.defaults.get<bool>(agentsTabSeenKey).value_or(false);
    for (std::size_t i = 0; i < tabRows.size(); ++i) {
        QString label = QString::fromLatin1(tabRows[i].label);
        if (int(i) == agentsTab && !agentsSeen) label = QStringLiteral("Agents (NEW)");
        auto* page = new QLabel(QString::fromLatin1(tabRows[i].label), tabs_);
        page->setAlignment(Qt::AlignCenter);
        tabs_->addTab(page, symbolIcon(tabRows[i].symbol), label);
    }
    // All seven tabs show at the window's 600 points; no scroll arrows.
    tabs_->setUsesScrollButtons(false);
    tabs_->setIconSize(QSize(14, 14));
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { tabShown(index); });
}

void SettingsView::tabShown(int index) {
    if (index != agentsTab) return;
    services_.defaults.set(std::string(agentsTabSeenKey), true);
    tabs_->setTabText(agentsTab, QStringLiteral("Agents"));
}

}  // namespace bellwick
