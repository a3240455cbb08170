/*
 * Builds one agent's sections on a page and swaps them with its switch: the snippet while it is
 * off, the events and connection state while it is on. A click goes through switchTo(), which has
 * the agent switched; a change in the store or a visit to the tab re-reads the installed state.
 * All three end in refresh(), which decides what shows.
 */
#include "ui/tabs/AgentPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "agents/AgentInstallers.h"
#include "agents/AgentSwitch.h"
#include "qt/UiServices.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/SnippetBox.h"
#include "ui/controls/SymbolLabel.h"
#include "ui/controls/TabPage.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/tabs/AgentEventSection.h"

namespace bellwick {
namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The hues of the notes; each palette gets them as light or dark as it needs to read.
const QColor connectedGreen(0x2E, 0xA0, 0x43);
const QColor restartOrange(0xE0, 0x7B, 0x00);

}  // namespace

// The initializers rely on the declaration order: toggle_ and connected_ live in header_'s box and
// snippet_ in snippetSection_'s, so each section must be declared before its contents. The page is
// the QObject parent and deletes the panel.
AgentPanel::AgentPanel(const AgentRow& row, UiServices& services, TabPage& page,
                       ErrorSink showError)
    : QObject(&page),
      row_(row),
      services_(services),
      installer_(services.agents[row]),
      showError_(std::move(showError)),
      header_(new FormSection(text(row.displayName))),
      toggle_(new QCheckBox(text(row.texts.toggle), &header_->box())),
      connected_(new SymbolLabel("checkmark.seal.fill", text(row.texts.connected), connectedGreen,
                                 &header_->box())),
      snippetSection_(new FormSection(text(row.texts.snippetTitle))),
      snippet_(new SnippetBox(&snippetSection_->box())) {
    header_->rows().addWidget(toggle_);
    header_->rows().addWidget(connected_);
    // With no note restart_ stays null, which refresh() checks for.
    if (!row.texts.restartNote.empty()) {
        restart_ = new SymbolLabel("arrow.clockwise.circle", text(row.texts.restartNote),
                                   restartOrange, &header_->box());
        header_->rows().addWidget(restart_);
    }
    if (!row.texts.onlyDone.empty()) {
        // Always shown: it says what turning the agent on gives.
        onlyDone_ = new WrappingLabel(text(row.texts.onlyDone), &header_->box());
        onlyDone_->setFont(TextStyle::caption(onlyDone_));
        TextStyle::secondary(onlyDone_);
        header_->rows().addWidget(onlyDone_);
    }
    header_->setFooter(text(row.texts.footer));
    page.addSection(header_);

    auto* intro = new WrappingLabel(text(row.texts.snippetIntro), &snippetSection_->box());
    intro->setFont(TextStyle::caption(intro));
    TextStyle::secondary(intro);
    snippetSection_->rows().addWidget(intro);
    snippet_->setText(QString::fromStdString(installer_.hooksSnippet()));
    snippet_->view().setAccessibleName(text(row.texts.snippetTitle));
    snippetSection_->rows().addWidget(snippet_);
    page.addSection(snippetSection_);

    for (const auto& event : row.events) {
        auto* section = new AgentEventSection(event, services_);
        page.addSection(section);
        events_.push_back(section);
    }

    // Any way the user flips it (click, Space, an assistive tool's toggle action), not the
    // tab's own updates.
    connect(toggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) switchTo(on);
    });
    observation_ = (services_.store.*row_.agentSwitch).subscribe([this](const bool&) {
        // Read before refresh(), which shows the connected line by installed_.
        installed_ = installer_.isInstalled();
        refresh();
    });
    // Sets the first state without asking the installer; appeared() does that when the tab shows.
    refresh();
}

void AgentPanel::appeared() {
    // An agent whose switch is the truth is synced at launch only; the others follow their files.
    if (row_.sync != AgentSync::keepSwitch)
        if (auto error = installer_.syncWithSettings(services_.store);
            error && !error->declinedByUser())
            showError_(error->description());
    // Both are read after the sync, so they show what it left behind, also when it failed.
    installed_ = installer_.isInstalled();
    snippet_->setText(QString::fromStdString(installer_.hooksSnippet()));
    refresh();
}

void AgentPanel::switchTo(bool on) {
    // The user's own answer to a question needs no alert after it.
    if (HookResult error = switchAgent(installer_, services_.store, on);
        error && !error->declinedByUser())
        showError_(error->description());
    // Needed also after a failure: the box already moved with the click, and refresh() puts it
    // back if the store's value didn't change.
    installed_ = installer_.isInstalled();
    refresh();
}

void AgentPanel::refresh() {
    const bool on = (services_.store.*row_.agentSwitch).get();
    // setChecked() emits toggled at once; without the flag a switch made elsewhere would run
    // switchTo() a second time.
    refreshing_ = true;
    toggle_->setChecked(on);
    refreshing_ = false;
    connected_->setVisible(on && installed_);
    if (restart_) restart_->setVisible(on);
    snippetSection_->setVisible(!on);
    for (auto* event : events_) event->setVisible(on);
}

}  // namespace bellwick
