#include "agents/HookError.h"

namespace bellwick {

std::string HookError::description() const {
    if (missingTool())
        return "The Bellwick hook tool (libexec/bellwick/bellwick-hook) is missing from this "
               "installation. Reinstall Bellwick and try again.";
    if (auto* e = invalidFile())
        return "Your " + e->file +
               " isn't valid JSON. Open it, fix the syntax error, then try again.";
    if (auto* e = unexpectedShape())
        return "Your " + e->file + " has an unexpected shape: " + e->value + " is " + e->found +
               ", where " + e->expected +
               " belongs. Bellwick left the file as it is. Fix or remove that value, then try "
               "again.";
    if (auto* e = commentedFile())
        return e->declined ? "Bellwick left your " + e->file + " as it is, with its comments."
                           : "Bellwick can't change your " + e->file +
                                 " without dropping its comments, so it left the file as it is. "
                                 "Move the comments out of Bellwick's hooks, then try again.";
    if (auto* e = occupiedFile())
        return "There's already a " + e->file +
               " that isn't Bellwick's, and Bellwick leaves it alone. Move or rename it, then try "
               "again.";
    const auto& p = *platform();
    auto reason = p.code.message();
    if (p.path.empty()) return reason;
    return p.path.string() + ": " + reason;
}

}  // namespace bellwick
