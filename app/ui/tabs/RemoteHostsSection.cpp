/*
 * Lists the remote hosts as rows of two lines, ahead of an introduction and the command that adds
 * one. refresh() asks the services for the hosts, matches the number of rows to them and rewrites
 * the texts; the constructor calls it last, and the services' callback calls it again. Both
 * service functions are optional: without them the list stays empty or is not updated by itself.
 */
#include "ui/tabs/RemoteHostsSection.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "qt/UiServices.h"
#include "ui/controls/SnippetBox.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/WrappingLabel.h"

namespace bellwick {
namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

RemoteHostsSection::RemoteHostsSection(UiServices& services, QWidget* parent)
    : FormSection(QString::fromUtf8(title), parent),
      services_(services),
      none_(new WrappingLabel(QStringLiteral("No other machine is set up yet."), &box())),
      command_(new SnippetBox(&box())) {
    TextStyle::secondary(none_);
    rows().addWidget(none_);
    auto* intro = new WrappingLabel(
        QStringLiteral("Agents on a machine you reach over SSH speak here too. Set one up from a "
                       "terminal, with your own ssh:"),
        &box());
    intro->setFont(TextStyle::caption(intro));
    TextStyle::secondary(intro);
    rows().addWidget(intro);
    command_->setText(QString::fromUtf8(addCommand));
    command_->view().setAccessibleName(QStringLiteral("Command that adds a remote host"));
    rows().addWidget(command_);
    setFooter(QStringLiteral(
        "It copies the hook tool there, registers the agents switched on here, and has ssh "
        "forward their events to this desktop. `bellwick remote test HOST` tries it; `bellwick "
        "remote remove HOST` undoes it. Containers: `bellwick remote container`."));
    // The handle is kept as long as the section, since the callback captures this.
    if (services_.onRemoteHostSpoke) spoke_ = services_.onRemoteHostSpoke([this] { refresh(); });
    refresh();
}

void RemoteHostsSection::refresh() {
    const auto hosts =
        services_.remoteHosts ? services_.remoteHosts() : std::vector<RemoteHostState>();
    // Rows are reused in place, so focus and the reader's place survive a refresh.
    while (rows_.size() > hosts.size()) {
        // Deleting the row also deletes its two labels, which are its children. The three vectors
        // must therefore shrink together, or names_ and states_ would hold dangling pointers.
        delete rows_.back();
        rows_.pop_back();
        names_.pop_back();
        states_.pop_back();
    }
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        // Rows are added only at the end: with two rows and three hosts, i reaches 2, a third row
        // is made, and the code below fills it like the others.
        if (i == rows_.size()) {
            auto* row = new QWidget(&box());
            auto* lines = new QVBoxLayout(row);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(0);
            auto* name = new QLabel(row);
            // Without this QLabel guesses the format and could render a name as markup.
            name->setTextFormat(Qt::PlainText);
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            auto* state = new WrappingLabel(row);
            state->setTextFormat(Qt::PlainText);
            state->setFont(TextStyle::caption(state));
            TextStyle::secondary(state);
            lines->addWidget(name);
            lines->addWidget(state);
            // Inserted at i, not appended, so the hosts stay in order ahead of the note and the
            // introduction.
            rows().insertWidget(int(i), row);
            rows_.push_back(row);
            names_.push_back(name);
            states_.push_back(state);
        }
        // Rows match hosts by position, not by name. If the first of three hosts goes, the last
        // row is deleted and the other two take on new texts.
        const auto& host = hosts[i];
        const QString state = text(host.agents) + QStringLiteral(" \u00b7 ") + text(host.state) +
                              QStringLiteral(" \u00b7 last event: ") + text(host.lastEvent);
        names_[i]->setText(text(host.destination));
        names_[i]->setAccessibleDescription(state);
        states_[i]->setText(state);
    }
    none_->setVisible(hosts.empty());
}

}  // namespace bellwick
