#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

namespace bellwick::test {

class FakeWatcherAdaptor;

// The panel side of the tray protocol: org.kde.StatusNotifierWatcher with a host registered.
// Qt finds the host by introspecting the object and reading IsStatusNotifierHostRegistered, so
// the properties are real Qt properties of the adaptor (and thus in its introspection XML).
class FakeStatusNotifierWatcher final : public QObject, protected QDBusContext {
    Q_OBJECT
  public:
    explicit FakeStatusNotifierWatcher(QDBusConnection bus);
    ~FakeStatusNotifierWatcher() override;

    bool ok() const { return ok_; }
    // The bus names of the items that registered, in order.
    QStringList items;

    void registerItem(const QString& service);
    // Whether a host (the panel's tray) is there; announceHost() brings one.
    bool hostRegistered = true;
    void announceHost();

  private:
    QDBusConnection bus_;
    FakeWatcherAdaptor* adaptor_ = nullptr;
    bool ok_ = false;
};

class FakeWatcherAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
  public:
    explicit FakeWatcherAdaptor(FakeStatusNotifierWatcher* watcher);

    QStringList registeredItems() const { return watcher_->items; }
    bool hostRegistered() const { return watcher_->hostRegistered; }
    int protocolVersion() const { return 0; }

  public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString&) {}

    void announceHost() { emit StatusNotifierHostRegistered(); }

  signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

  private:
    FakeStatusNotifierWatcher* watcher_;
};

}  // namespace bellwick::test
