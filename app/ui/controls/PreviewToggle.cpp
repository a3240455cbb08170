/*
 * Ties one button to the shared preview player. A click only stops the player or runs the play
 * callback; the button's look is not touched there but follows from the player's change notice,
 * which runs refresh().
 */
#include "ui/controls/PreviewToggle.h"

#include "sounds/PreviewPlayer.h"
#include "ui/controls/SoundPreview.h"
#include "ui/controls/SymbolButton.h"

namespace bellwick {

// As a child of the button the toggle is deleted with it, so a caller may create it with new and
// keep no pointer.
PreviewToggle::PreviewToggle(UiServices& services, SymbolButton& button, std::function<void()> play)
    : QObject(&button), services_(services), button_(button), play_(std::move(play)) {
    connect(&button_, &SymbolButton::clicked, this, [this] {
        // A preview another control started does not count as playing here, so the click then
        // starts this button's own.
        if (playing())
            services_.preview.stop();
        else if (play_)
            play_();
    });
    observation_ = services_.preview.subscribeToChanges([this] { refresh(); });
    refresh();
}

bool PreviewToggle::playing() const { return SoundPreview::playingFor(services_, &button_); }

void PreviewToggle::setSubject(const QString& subject) {
    if (subject == subject_) return;
    subject_ = subject;
    refresh();
}

void PreviewToggle::refresh() {
    const bool on = playing();
    const QString action = on ? QStringLiteral("Stop Preview") : QStringLiteral("Preview");
    button_.setSymbol(on ? "stop.circle" : "play.circle");
    button_.setAccessibleName(subject_.isEmpty() ? action : action + QLatin1Char(' ') + subject_);
    button_.setToolTip(action);
}

}  // namespace bellwick
