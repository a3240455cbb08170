/*
 * Turns a CommentLoss into a two-button alert and wraps the asking as a callback that gives true
 * only for the rewrite button.
 */
#include "ui/sheets/CommentLossAlert.h"

namespace bellwick {

Alert CommentLossAlert::of(const CommentLoss& loss) {
    Alert alert;
    alert.id = "alert." + loss.agent + "CommentLoss";
    alert.message = "Rewrite " + loss.file + " without its comments?";
    alert.informativeText = loss.displayName +
                            " allows comments in this file, but Bellwick can't change its hooks "
                            "there and keep them. The file as it is now, comments and all, is "
                            "kept as " +
                            loss.backup + ".";
    // `rewrite` is 0, the place of the first button, so the order here decides what counts as
    // consent.
    alert.buttons = {"Rewrite Without Comments", "Cancel"};
    return alert;
}

CommentLossQuestion CommentLossAlert::question(AlertPresenter& alerts) {
    // `alerts` is held by reference and must outlive the returned question.
    return [&alerts](const CommentLoss& loss) { return alerts.run(of(loss)) == rewrite; };
}

}  // namespace bellwick
