#pragma once

#include <functional>

namespace bellwick {

struct UsbBatch {
    bool added = true;  // false: removed
    int count = 0;      // devices in the batch, at least one
};

class UsbDevices {
  public:
    virtual ~UsbDevices() = default;
    // Starts watching before the present devices are enumerated; those never produce a batch.
    // onBatch runs on the main thread. False when the watch cannot be set up.
    virtual bool start(std::function<void(UsbBatch)> onBatch) = 0;
    virtual void stop() = 0;
};

}  // namespace bellwick
