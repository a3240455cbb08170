#pragma once

#include "agents/remote/RemoteHostName.h"
#include "agents/remote/RemoteSetupPorts.h"

namespace bellwick {

// `bellwick remote remove HOST`: undoes what `remote add` did, on both ends. On the host, each
// agent file it changed goes back to what it was, byte for byte, while nobody changed it since
// (otherwise only Bellwick's hooks come out), the files and folders it made go, and so do the
// hook tool, unless it was there before, and the forwarded socket. Here, the host's Host block
// leaves ~/.ssh/bellwick.conf, and with the last host the file and its Include line go too.
class RemoteRemove {
  public:
    RemoteRemove(const RemoteSetupPorts& ports, RemoteSteps& steps)
        : ports_(ports), steps_(steps) {}

    // With `localOnly`, the host is not reached (it may be gone for good): only this
    // desktop's side is undone. True when every step went through.
    bool run(const RemoteHostName& host, bool localOnly);

  private:
    const RemoteSetupPorts& ports_;
    RemoteSteps& steps_;
};

}  // namespace bellwick
