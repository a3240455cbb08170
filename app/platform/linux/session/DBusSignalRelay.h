#pragma once

#include <QDBusMessage>
#include <QObject>
#include <functional>

namespace bellwick {

// A receiver for QtDBus signal connections, which need a slot; hands each message on.
class DBusSignalRelay final : public QObject {
    Q_OBJECT
  public:
    explicit DBusSignalRelay(std::function<void(const QDBusMessage&)> handler)
        : handler_(std::move(handler)) {}

  public slots:
    void relay(const QDBusMessage& message) {
        if (handler_) handler_(message);
    }

  private:
    std::function<void(const QDBusMessage&)> handler_;
};

}  // namespace bellwick
