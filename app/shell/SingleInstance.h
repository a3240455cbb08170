#pragma once

#include <QObject>
#include <functional>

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

    Outcome claim();
    void setReopenHandler(std::function<void()> handler) { onReopen_ = std::move(handler); }

  public slots:
    Q_SCRIPTABLE void Reopen();

  private:
    std::function<void()> onReopen_;
    bool registered_ = false;
};

}  // namespace bellwick
