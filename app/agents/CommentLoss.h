#pragma once

#include <functional>
#include <string>

namespace bellwick {

// A change to an agent's file that can only be made by writing the file anew, which drops the
// comments the agent allows in it.
struct CommentLoss {
    std::string agent;        // the agent word, "gemini"
    std::string displayName;  // "Gemini CLI"
    std::string file;         // as the user knows it, "~/.gemini/settings.json"
    std::string backup;       // where the file as it was, comments and all, is kept
};

// Asks the user about a comment loss: true to go ahead. An empty one refuses every such change.
using CommentLossQuestion = std::function<bool(const CommentLoss&)>;

}  // namespace bellwick
