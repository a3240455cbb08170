#include "shell/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QThread>
#include <QTimer>

namespace bellwick {

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (!registered_ || !registered_->isConnected()) return;
    registered_->unregisterObject(QString::fromLatin1(objectPath));
    registered_->unregisterService(QString::fromLatin1(serviceName));
}

SingleInstance::Registration SingleInstance::registerOn(QDBusConnection& bus) {
    const QString path = QString::fromLatin1(objectPath);
    // The object is there before the name, so a caller that sees the name can call it.
    bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
    auto reply = bus.interface()->registerService(QString::fromLatin1(serviceName),
                                                  QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        registered_ = bus;
        return Registration::registered;
    }
    bus.unregisterObject(path);
    return reply.isValid() ? Registration::taken : Registration::failed;
}

BusReconnect::Attempt SingleInstance::retake(QDBusConnection& bus) {
    switch (registerOn(bus)) {
        case Registration::registered:
            return {};
        case Registration::failed:
            return {BusReconnect::Outcome::later,
                    "the bus refused the name: " + bus.lastError().message().toStdString()};
        case Registration::taken:
            break;
    }
    const auto owner = bus.interface()->serviceOwner(QString::fromLatin1(serviceName));
    return {BusReconnect::Outcome::never,
            "another Bellwick" + (owner.isValid() ? " (" + owner.value().toStdString() + ")" : "") +
                " holds " + serviceName + " now"};
}

SingleInstance::Outcome SingleInstance::claim(QDBusConnection bus) {
    if (!bus.isConnected() || !bus.interface()) return Outcome::noBus;
    const QString path = QString::fromLatin1(objectPath);
    const QString name = QString::fromLatin1(serviceName);
    // An instance that is just quitting may still hold the name for a moment; its Reopen then
    // fails and the name soon comes free.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const auto registration = registerOn(bus);
        if (registration == Registration::registered) return Outcome::primary;
        if (registration == Registration::failed) return Outcome::noBus;
        auto call = QDBusMessage::createMethodCall(
            name, path, QStringLiteral("com.bellwick.Bellwick"), QStringLiteral("Reopen"));
        const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
        if (answer.type() == QDBusMessage::ReplyMessage) return Outcome::forwarded;
        if (answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
            return Outcome::forwarded;  // it runs but hangs: do not start a second one
        QThread::msleep(100);
    }
    return Outcome::forwarded;
}

void SingleInstance::Reopen() {
    // Answer the caller first; the handler may open a window.
    QTimer::singleShot(0, this, [this] {
        if (onReopen_) onReopen_();
    });
}

}  // namespace bellwick
