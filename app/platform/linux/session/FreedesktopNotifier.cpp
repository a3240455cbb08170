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

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, Log& log)
    : bus_(std::move(bus)), log_(log) {}

void FreedesktopNotifier::show(const DesktopNotice& notice) {
    forgetOldTags();
    Shown& shown = shown_[notice.tag];
    // Only the latest counts: one that waits behind an answer is replaced, not queued.
    shown.next = notice;
    if (!markup_) {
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
        [this](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            asking_ = false;
            const QDBusPendingReply<QStringList> reply = *finished;
            if (reply.isError()) {
                unavailable(reply.error().name() + QStringLiteral(": ") + reply.error().message());
                // The next notice asks again: the service may have started since.
                for (auto& [tag, shown] : shown_) shown.next.reset();
                return;
            }
            markup_ = reply.value().contains(QStringLiteral("body-markup"));
            sendWaiting();
        });
}

void FreedesktopNotifier::sendWaiting() {
    for (auto& [tag, shown] : shown_)
        if (shown.next && !shown.sending) send(tag);
}

void FreedesktopNotifier::send(const std::string& tag) {
    Shown& shown = shown_[tag];
    const DesktopNotice notice = *shown.next;
    shown.next.reset();
    shown.sending = true;

    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("bellwick"));
    auto call =
        QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("Notify"));
    call.setArguments({QStringLiteral("Bellwick"), QVariant::fromValue(shown.id),
                       QStringLiteral("bellwick"), QString::fromStdString(notice.summary),
                       bodyText(notice.body, *markup_), QStringList{}, hints, -1});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, tag](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<std::uint32_t> reply = *finished;
            const auto found = shown_.find(tag);
            if (found == shown_.end()) return;
            Shown& answered = found->second;
            answered.sending = false;
            if (reply.isError()) {
                unavailable(reply.error().name() + QStringLiteral(": ") + reply.error().message());
                // A service that went away and came back knows what it supports anew.
                markup_.reset();
                answered.next.reset();
                return;
            }
            answered.id = reply.value();
            saidUnavailable_ = false;
            if (answered.next) send(tag);
        });
}

void FreedesktopNotifier::unavailable(const QString& why) {
    if (saidUnavailable_) return;
    saidUnavailable_ = true;
    log_.write("Bellwick: no desktop notification, the notification service did not answer: " +
               why.toStdString());
}

void FreedesktopNotifier::forgetOldTags() {
    if (shown_.size() < tagLimit) return;
    for (auto it = shown_.begin(); it != shown_.end(); ++it)
        if (!it->second.sending && !it->second.next) {
            shown_.erase(it);
            return;
        }
}

}  // namespace bellwick
