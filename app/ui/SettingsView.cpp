#include "ui/SettingsView.h"

#include <QAccessible>
#include <QLabel>
#include <QPixmap>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include "platform/Defaults.h"
#include "qt/Symbols.h"
#include "ui/controls/FittingTabs.h"
#include "ui/controls/TabPage.h"
#include "ui/tabs/AgentsTab.h"
#include "ui/tabs/BatteryTab.h"
#include "ui/tabs/CPUTab.h"
#include "ui/tabs/GeneralTab.h"
#include "ui/tabs/SoundsTab.h"
#include "ui/tabs/TriggerTab.h"
#include "ui/tabs/USBTab.h"
#include "ui/tabs/WiFiTab.h"

namespace bellwick {
namespace {

using TabFactory = QWidget* (*)(UiServices&, QWidget*);

template <typename Tab>
QWidget* make(UiServices& services, QWidget* parent) {
    return new Tab(services, parent);
}

struct TabRow {
    const char* label;
    std::string_view symbol;
    TabFactory make;
};

// One line per tab.
constexpr std::array<TabRow, 7> tabRows{{
    {"General", "gearshape", &make<GeneralTab>},
    {"Battery", "battery.100", &make<BatteryTab>},
    {"CPU", "cpu", &make<CPUTab>},
    {"WiFi", "wifi", &make<WiFiTab>},
    {"USB", "cable.connector", &make<USBTab>},
    {"Agents", "sparkles", &make<AgentsTab>},
    {"Sounds", "music.note.list", &make<SoundsTab>},
}};

// Once the window is up, the other pages get ready one a turn in this order, a short pause
// between them for anything the user does meanwhile.
constexpr std::array<int, 6> preparationOrder{
    1, 2, 3, 4, SettingsView::agentsTab, SettingsView::soundsTab};
constexpr int firstPreparationMs = 100;
constexpr int preparationPauseMs = 10;

}  // namespace

SettingsView::SettingsView(UiServices& services, QWidget* parent)
    : QWidget(parent), services_(services), tabs_(new FittingTabs(this)) {
    setObjectName(QStringLiteral("settingsView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    setMinimumSize(550, 400);
    tabs_->setIconSize(QSize(16, 16));
    tabs_->tabBar()->setAccessibleName(QStringLiteral("Settings tabs"));
    for (const TabRow& row : tabRows) {
        // Each page is a holder; the tab's own content moves in when it is first shown.
        auto* holder = new QWidget(tabs_);
        holder->setAccessibleName(QString::fromLatin1(row.label));
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        tabs_->addTab(holder, symbolIcon(row.symbol), QString::fromLatin1(row.label));
    }
    showAgentsLabel(services_.defaults.get<bool>(agentsTabSeenKey).value_or(false));
    content(generalTab);
    QTimer::singleShot(firstPreparationMs, this, [this] { prepareFrom(0); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { tabShown(index); });

    // Ctrl+Tab and Ctrl+Shift+Tab are the tab widget's own; the page keys as in browsers.
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this,
            [this] { tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count()); });
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previous, &QShortcut::activated, this, [this] {
        tabs_->setCurrentIndex((tabs_->currentIndex() + tabs_->count() - 1) % tabs_->count());
    });
}

QTabWidget& SettingsView::tabs() { return *tabs_; }

void SettingsView::showNote(const QString& text) {
    if (!note_) {
        note_ = new QLabel(this);
        note_->setObjectName(QStringLiteral("noTrayNote"));
        note_->setWordWrap(true);
        note_->setContentsMargins(12, 12, 12, 0);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, note_);
    }
    note_->setText(text);
    note_->show();  // the window may be up already
}

void SettingsView::prepareFrom(std::size_t step) {
    if (step >= preparationOrder.size() || !window()->isVisible()) return;
    prepare(preparationOrder[step]);
    QTimer::singleShot(preparationPauseMs, this, [this, step] { prepareFrom(step + 1); });
}

void SettingsView::prepare(int index) {
    QWidget* holder = tabs_->widget(index);
    if (holder->isVisible()) return;
    QWidget* page = content(index);
    if (auto* triggers = dynamic_cast<TriggerTab*>(page)) triggers->ensureBuilt();
    // Laid out at the size it will have and painted once off screen (QWidget::render lays out a
    // hidden widget as if it were shown): the first switch then finds its geometry, the wrapped
    // texts' heights, the text layouts and the glyphs ready. The Agents tab's steps on
    // appearing still run when it is shown.
    holder->setGeometry(tabs_->currentWidget()->geometry());
    const qreal ratio = holder->devicePixelRatioF();
    QPixmap scratch(holder->size() * ratio);
    scratch.setDevicePixelRatio(ratio);
    holder->render(&scratch);
}

QWidget* SettingsView::content(int index) {
    QWidget* holder = tabs_->widget(index);
    if (!holder) return nullptr;
    if (auto* layout = holder->layout(); layout->count() > 0) return layout->itemAt(0)->widget();
    QWidget* content = tabRows[std::size_t(index)].make(services_, holder);
    holder->layout()->addWidget(content);
    // A child added to a page already on screen stays hidden until told.
    content->show();
    return content;
}

void SettingsView::tabShown(int index) {
    content(index);
    // The tab records that it was seen, just after it has painted.
    if (index == agentsTab) showAgentsLabel(true);
}

void SettingsView::showAgentsLabel(bool seen) {
    const QString label = seen ? QStringLiteral("Agents") : QStringLiteral("Agents (NEW)");
    if (tabs_->tabText(agentsTab) == label) return;
    tabs_->setTabText(agentsTab, label);
    tabs_->widget(agentsTab)->setAccessibleName(label);
    tabs_->refit();
    // QTabBar renames silently; screen readers would keep the old name.
    QAccessibleEvent renamed(tabs_->tabBar(), QAccessible::NameChanged);
    renamed.setChild(agentsTab);
    QAccessible::updateAccessibility(&renamed);
}

}  // namespace bellwick
