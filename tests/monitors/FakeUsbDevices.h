#pragma once

#include <functional>

#include "platform/UsbDevices.h"

namespace bellwick::test {

// USB batches the test delivers; the devices present at start never produce one.
class FakeUsbDevices final : public UsbDevices {
  public:
    bool start(std::function<void(UsbBatch)> onBatch) override {
        ++startCalls;
        if (!startSucceeds) return false;
        onBatch_ = std::move(onBatch);
        return true;
    }
    void stop() override {
        ++stopCalls;
        onBatch_ = nullptr;
    }
    void deliver(bool added, int count = 1) {
        if (onBatch_) onBatch_({added, count});
    }
    bool watching() const { return static_cast<bool>(onBatch_); }

    bool startSucceeds = true;
    int startCalls = 0;
    int stopCalls = 0;

  private:
    std::function<void(UsbBatch)> onBatch_;
};

}  // namespace bellwick::test
