#pragma once

#include <functional>
#include <string_view>

#include "ui/sheets/TextSheet.h"

namespace bellwick {

class Defaults;

// The note shown before the first custom sound is added. "I Understand & Agree" (the default
// button, taken by Return) calls the presenter's action; "Cancel" and Esc only close it.
class DisclaimerSheet final : public TextSheet {
    Q_OBJECT

  public:
    // Shared by every picker and the Sounds tab; not a setting, so a reset keeps it.
    static constexpr std::string_view acknowledgedKey = "customSoundDisclaimerAcknowledged";

    DisclaimerSheet(std::function<void()> onAccept, QWidget* parent);

    static bool acknowledged(const Defaults& defaults);

    // Runs `then` at once when the disclaimer was accepted before; otherwise shows the sheet
    // on `parent`'s window, and on acceptance remembers it, closes the sheet and runs `then`
    // just after, from the event loop. Cancel runs nothing. `then` is dropped if `parent` is
    // gone by then.
    static void runAfterAcknowledgement(Defaults& defaults, QWidget* parent,
                                        std::function<void()> then);

  private:
    std::function<void()> onAccept_;
};

}  // namespace bellwick
