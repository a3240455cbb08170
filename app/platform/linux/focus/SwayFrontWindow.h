#pragma once

#include <filesystem>

#include "platform/linux/focus/FrontWindow.h"

namespace bellwick {

// On sway (and compositors that speak its IPC): the focused view of the tree that GET_TREE
// returns on the socket in SWAYSOCK, asked when wanted.
class SwayFrontWindow final : public FrontWindow {
  public:
    explicit SwayFrontWindow(std::filesystem::path socket) : socket_(std::move(socket)) {}

    std::optional<int> frontProcess() override;

  private:
    std::filesystem::path socket_;
};

}  // namespace bellwick
