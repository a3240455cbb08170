#pragma once

#include <string>
#include <vector>

namespace bellwick {

// The clients of a tmux server that show a pane: attached, with the pane active in the active
// window of their session. Asks the server with tmux's own command line.
class TmuxClients {
  public:
    explicit TmuxClients(std::string program = "tmux") : program_(std::move(program)) {}

    // The clients' processes, for the pane whose first process is `panePid`, on the server at
    // the socket; none when tmux cannot be asked.
    std::vector<int> showing(int panePid, const std::string& socket) const;

  private:
    std::string program_;
};

}  // namespace bellwick
