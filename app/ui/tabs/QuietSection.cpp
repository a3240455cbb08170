/*
 * Builds the rows for the rules that hold sounds back and keeps them in step with the settings
 * store. The check boxes are bound to their settings on creation, while the two time edits write
 * theirs through a signal and are read back by refresh(). The constructor makes all rows before it
 * calls refresh() and subscribes, because refresh() dereferences widgets that the row builders
 * create. Times of day are stored as minutes after midnight.
 */
#include "ui/tabs/QuietSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "qt/ShortTime.h"
#include "qt/Symbols.h"
#include "settings/SettingsStore.h"
#include "ui/controls/BoundCheckBox.h"

namespace bellwick {
namespace {

constexpr int symbolSize = 16;
// The exceptions stand under their rule, in line with its text.
constexpr int exceptionIndent = symbolSize + 10;

// Wraps the minutes into one day, since QTime is valid only from 0:00 to 23:59. The remainder of a
// negative number is negative in C++, hence the added 1440: -30 stays -30, becomes 1410 and gives
// 23:30, while 1500 gives 60 and so 1:00. Infinity and NaN become midnight.
QTime timeOf(double minutes) {
    const int whole = std::isfinite(minutes) ? int(std::floor(minutes)) : 0;
    const int inDay = ((whole % 1440) + 1440) % 1440;
    return QTime(inDay / 60, inDay % 60);
}

double minutesOf(QTime time) { return time.hour() * 60.0 + time.minute(); }

// Blocks the signals so that a time read from the store is not written back to it through
// timeChanged. A stored 90.5 could otherwise turn into 90 merely by being shown.
void setQuietly(QTimeEdit* edit, QTime time) {
    const QSignalBlocker block(edit);
    edit->setTime(time);
}

}  // namespace

QuietSection::QuietSection(SettingsStore& store, QWidget* parent)
    : FormSection(QStringLiteral("Quiet"), parent), store_(store) {
    doNotDisturb_ = toggle(QStringLiteral("Stay quiet when the desktop is in Do Not Disturb"),
                           store.quietInDoNotDisturb, "moon.fill");
    doNotDisturbException_ = exception(store.doNotDisturbExceptNeedsYou);
    quietHours_ = toggle(QStringLiteral("Quiet hours"), store.quietHoursEnabled, "clock");
    rows().addWidget(hoursRow());
    quietHoursException_ = exception(store.quietHoursExceptNeedsYou);
    agentInFront_ = toggle(QStringLiteral("Stay quiet while the agent's terminal is in front"),
                           store.quietWhileAgentInFront, "terminal");
    setFooter(QStringLiteral(
        "The agent's terminal is seen on X11 desktops and on sway; elsewhere its sounds play. "
        "\u201CMute for 1 Hour\u201D is in the tray menu."));
    refresh();
    storeObservation_ = store_.subscribeToChanges([this] { refresh(); });
}

QCheckBox* QuietSection::toggle(const QString& text, Setting<bool>& setting,
                                std::string_view symbol) {
    auto* box = new BoundCheckBox(text, setting, this);
    box->setIcon(symbolIcon(symbol));
    box->setIconSize(QSize(symbolSize, symbolSize));
    rows().addWidget(box);
    return box;
}

QCheckBox* QuietSection::exception(Setting<bool>& setting) {
    // The ellipsis reads the line on from the rule above; screen readers hear it whole.
    auto* box =
        new BoundCheckBox(QStringLiteral("\u2026except when an agent needs me"), setting, this);
    box->setAccessibleName(QStringLiteral("Except when an agent needs me"));
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(exceptionIndent, 0, 0, 0);
    layout->addWidget(box);
    layout->addStretch(1);
    rows().addWidget(row);
    return box;
}

QWidget* QuietSection::hoursRow() {
    // One parent for labels and edits, so refresh() can enable or disable them together.
    hours_ = new QWidget(this);
    auto* layout = new QHBoxLayout(hours_);
    layout->setContentsMargins(exceptionIndent, 0, 0, 0);
    auto edit = [this, layout](const QString& label, const QString& name,
                               Setting<double>& setting) {
        auto* text = new QLabel(label, hours_);
        auto* box = new QTimeEdit(hours_);
        box->setDisplayFormat(shortTimeFormat());
        box->setWrapping(true);
        box->setAccessibleName(name);
        text->setBuddy(box);
        // The captured reference is to the store's own setting, not to a local, so it still holds
        // after this function has returned.
        connect(box, &QTimeEdit::timeChanged, this,
                [&setting](QTime time) { setting = minutesOf(time); });
        layout->addWidget(text);
        layout->addWidget(box);
        return box;
    };
    from_ = edit(QStringLiteral("From"), QStringLiteral("Quiet hours from"), store_.quietHoursFrom);
    to_ = edit(QStringLiteral("to"), QStringLiteral("Quiet hours to"), store_.quietHoursTo);
    layout->addStretch(1);
    return hours_;
}

// Each exception can be changed only while its rule is on. The times are set even when disabled,
// so they are right once the rule is switched on.
void QuietSection::refresh() {
    doNotDisturbException_->setEnabled(store_.quietInDoNotDisturb());
    const bool hours = store_.quietHoursEnabled();
    hours_->setEnabled(hours);
    quietHoursException_->setEnabled(hours);
    setQuietly(from_, timeOf(store_.quietHoursFrom()));
    setQuietly(to_, timeOf(store_.quietHoursTo()));
}

}  // namespace bellwick
