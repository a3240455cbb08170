#include "shell/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

namespace bellwick {

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (!registered_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(objectPath));
    bus.unregisterService(QString::fromLatin1(serviceName));
}

SingleInstance::Outcome SingleInstance::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return Outcome::noBus;
    // The object is there before the name, so a caller that sees the name can call it.
    bus.registerObject(QString::fromLatin1(objectPath), this,
                       QDBusConnection::ExportScriptableSlots);
    auto reply = bus.interface()->registerService(QString::fromLatin1(serviceName),
                                                  QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        registered_ = true;
        return Outcome::primary;
    }
    bus.unregisterObject(QString::fromLatin1(objectPath));
    if (!reply.isValid()) return Outcome::noBus;
    auto call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QStringLiteral("com.bellwick.Bellwick"), QStringLiteral("Reopen"));
    bus.call(call, QDBus::Block, 5000);
    return Outcome::forwarded;
}

void SingleInstance::Reopen() {
    // Answer the caller first; the handler may open a window.
    QTimer::singleShot(0, this, [this] {
        if (onReopen_) onReopen_();
    });
}

}  // namespace bellwick
