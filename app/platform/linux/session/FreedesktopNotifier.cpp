/*
 * Sends notices to the desktop's notification service over D-Bus without blocking, with one Notify
 * in flight per tag. A notice is stored as its tag's next and goes out once the service's
 * capabilities are known and no earlier call for that tag is unanswered. The answer brings the id
 * that the tag's following notice passes back to replace it, and sends whatever arrived meanwhile.
 * Clicks come back as signals carrying that id, which leads to the window to raise. A reconnection
 * drops the ids, waiting notices and capabilities, and answers from the old bus are ignored.
 */
#include "platform/linux/session/FreedesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace bellwick {
namespace {

constexpr const char* interfaceName = "org.freedesktop.Notifications";

// A service that reads markup would take an agent's "<file>" for a tag.
QString bodyText(const std::string& body, bool markup) {
    const QString text = QString::fromStdString(body);
    return markup ? text.toHtmlEscaped() : text;
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, Log& log, AgentWindows* windows)
    : bus_(std::move(bus)), log_(log), windows_(windows) {
    listen();
}

void FreedesktopNotifier::listen() {
    if (!windows_) return;
    bus_.connect(service, path, interfaceName, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(service, path, interfaceName, QStringLiteral("NotificationClosed"), this,
                 SLOT(closed(uint, uint)));
}

void FreedesktopNotifier::reconnect(QDBusConnection bus) {
    if (windows_) {
        // Must come before bus_ is replaced: the old connection could otherwise go on delivering
        // signals, whose ids might match notices of the new service.
        bus_.disconnect(service, path, interfaceName, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(uint, QString)));
        bus_.disconnect(service, path, interfaceName, QStringLiteral("NotificationClosed"), this,
                        SLOT(closed(uint, uint)));
    }
    bus_ = std::move(bus);
    // Answers still to come from the old connection find no notice to update.
    shown_.clear();
    showable_.clear();
    capabilities_.reset();
    // The old question's answer returns before it clears this flag, so left set it would keep the
    // new bus from being asked.
    asking_ = false;
    ++connection_;
    listen();
}

void FreedesktopNotifier::show(const DesktopNotice& notice) {
    forgetOldTags();
    Shown& shown = shown_[notice.tag];
    // Only the latest counts: one that waits behind an answer is replaced, not queued.
    shown.next = notice;
    if (!capabilities_) {
        askCapabilities();
        return;
    }
    if (!shown.sending) send(notice.tag);
}

void FreedesktopNotifier::askCapabilities() {
    if (asking_) return;
    asking_ = true;
    const auto call = QDBusMessage::createMethodCall(service, path, interfaceName,
                                                     QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, connection = connection_](QDBusPendingCallWatcher* finished) {
            // Comes before the connection check, so a watcher from an old connection is freed too.
            finished->deleteLater();
            // A call made at connection 0 and answered after one reconnection finds 1 here and
            // stops.
            if (connection != connection_) return;
            asking_ = false;
            const QDBusPendingReply<QStringList> reply = *finished;
            if (reply.isError()) {
                unavailable(reply.error().name() + QStringLiteral(": ") + reply.error().message());
                // The next notice asks again: the service may have started since.
                for (auto& [tag, shown] : shown_) shown.next.reset();
                return;
            }
            capabilities_ = Capabilities{reply.value().contains(QStringLiteral("body-markup")),
                                         reply.value().contains(QStringLiteral("actions"))};
            sendWaiting();
        });
}

void FreedesktopNotifier::sendWaiting() {
    for (auto& [tag, shown] : shown_)
        if (shown.next && !shown.sending) send(tag);
}

// Callers make sure that capabilities_ and the tag's next are set and that no call for the tag is
// in flight; both optionals are read unchecked.
void FreedesktopNotifier::send(const std::string& tag) {
    Shown& shown = shown_[tag];
    const DesktopNotice notice = *shown.next;
    shown.next.reset();
    shown.sending = true;

    // Looked for now: by the time the user clicks, the agent's shell may have gone.
    std::optional<AgentWindows::Window> window;
    if (windows_ && capabilities_->actions) window = windows_->find(notice.windowProcesses);
    QStringList actions;
    // "default" is a click on the notice itself.
    if (window)
        actions = {QStringLiteral("default"), QStringLiteral("Show"), QStringLiteral("show"),
                   QStringLiteral("Show")};

    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("bellwick"));
    auto call =
        QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("Notify"));
    // The id is 0 for a tag's first notice, which asks for a new one, and afterwards the last
    // answer's id, which replaces that notice. The closing -1 leaves the expiry to the service.
    call.setArguments({QStringLiteral("Bellwick"), QVariant::fromValue(shown.id),
                       QStringLiteral("bellwick"), QString::fromStdString(notice.summary),
                       bodyText(notice.body, capabilities_->markup), actions, hints, -1});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, tag, window, connection = connection_](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            if (connection != connection_) return;
            const QDBusPendingReply<std::uint32_t> reply = *finished;
            const auto found = shown_.find(tag);
            if (found == shown_.end()) return;
            Shown& answered = found->second;
            answered.sending = false;
            if (reply.isError()) {
                unavailable(reply.error().name() + QStringLiteral(": ") + reply.error().message());
                // A service that went away and came back knows what it supports anew.
                capabilities_.reset();
                answered.next.reset();
                return;
            }
            answered.id = reply.value();
            if (window)
                showable_[answered.id] = *window;
            else
                showable_.erase(answered.id);
            saidUnavailable_ = false;
            if (!answered.next) return;
            // Another notice's failure may have sent the capabilities to be asked again.
            if (capabilities_)
                send(tag);
            else
                askCapabilities();
        });
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& action) {
    if (action != QStringLiteral("show") && action != QStringLiteral("default")) return;
    // Ids that are not in showable_ are passed over, such as those of other programs' notices. An
    // entry is made only from a window that windows_ found, so windows_ is not null when one
    // matches.
    const auto found = showable_.find(id);
    if (found != showable_.end()) windows_->raise(found->second);
}

// Only the window is forgotten: the tag keeps its id in shown_, and its next notice still passes
// it.
void FreedesktopNotifier::closed(uint id, uint /*reason*/) { showable_.erase(id); }

void FreedesktopNotifier::unavailable(const QString& why) {
    if (saidUnavailable_) return;
    saidUnavailable_ = true;
    log_.write("Bellwick: no desktop notification, the notification service did not answer: " +
               why.toStdString());
}

void FreedesktopNotifier::forgetOldTags() {
    // At 64 tags the first idle one in key order goes, before show looks up its own. A tag that is
    // sending or has a notice waiting stays, so the map can pass 64 while all are busy.
    if (shown_.size() < tagLimit) return;
    for (auto it = shown_.begin(); it != shown_.end(); ++it)
        if (!it->second.sending && !it->second.next) {
            shown_.erase(it);
            return;
        }
}

}  // namespace bellwick
