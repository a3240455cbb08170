#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace bellwick {

// SIGTERM, SIGINT and SIGHUP delivered into the Qt event loop (through a self-pipe), so that they
// end the application through the orderly shutdown like the quit item does.
class TerminationSignals final : public QObject {
  public:
    explicit TerminationSignals(std::function<void(int signal)> handler, QObject* parent = nullptr);
    ~TerminationSignals() override;

  private:
    void drain();

    std::function<void(int)> handler_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace bellwick
