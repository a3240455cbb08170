#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace bellwick::test {

// A session bus of our own: a dbus-daemon listening on <dir>/bus, stopped at the end.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // One bus for the whole test program, stopped when it exits.
    static PrivateBus& shared();

    const std::string& address() const { return address_; }
    // The folder holding the socket "bus", as XDG_RUNTIME_DIR would.
    const std::filesystem::path& runtimeDir() const { return dir_.path(); }
    std::filesystem::path socketPath() const { return dir_ / "bus"; }

  private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace bellwick::test
