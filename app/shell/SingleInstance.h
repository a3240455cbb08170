#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <optional>

#include "shell/BusReconnect.h"

namespace bellwick {

// One Bellwick per session: the running instance owns a well-known name on the session bus
// and answers "Reopen"; a later launch calls it and steps aside.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.bellwick.Bellwick")
  public:
    static constexpr const char* serviceName = "com.bellwick.Bellwick";
    static constexpr const char* objectPath = "/com/bellwick/Bellwick";

    enum class Outcome {
        primary,    // this process owns the name
        forwarded,  // another instance runs and was asked to reopen
        noBus,      // no session bus: run alone
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    Outcome claim(QDBusConnection bus);
    // On the connection made after the bus came back: the name again, or why it cannot be had
    // (another Bellwick took it meanwhile).
    BusReconnect::Attempt retake(QDBusConnection& bus);
    void setReopenHandler(std::function<void()> handler) { onReopen_ = std::move(handler); }

  public slots:
    Q_SCRIPTABLE void Reopen();

  private:
    enum class Registration { registered, taken, failed };
    Registration registerOn(QDBusConnection& bus);

    std::function<void()> onReopen_;
    std::optional<QDBusConnection> registered_;
};

}  // namespace bellwick
