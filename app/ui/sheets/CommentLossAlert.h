#pragma once

#include "agents/CommentLoss.h"
#include "qt/Alerts.h"

namespace bellwick {

// The question put before an agent's file is written anew without its comments: the file named,
// why, and where the file as it is stays.
class CommentLossAlert {
  public:
    static constexpr std::size_t rewrite = 0;  // the default; Escape keeps the file as it is

    static Alert of(const CommentLoss& loss);
    // The installers' question, asked through `alerts`.
    static CommentLossQuestion question(AlertPresenter& alerts);
};

}  // namespace bellwick
