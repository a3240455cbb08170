#include "ui/sheets/DisclaimerSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "platform/Defaults.h"

namespace bellwick {

DisclaimerSheet::DisclaimerSheet(std::function<void()> onAccept, QWidget* parent)
    : TextSheet(QStringLiteral("disclaimerSheet"), QStringLiteral("Before You Add Custom Sounds"),
                parent),
      onAccept_(std::move(onAccept)) {
    heading()->setWordWrap(false);
    addText(
        QStringLiteral("You are solely responsible for any audio files you add to Bellwick. "
                       "Make sure they do not infringe copyrights, trademarks, or other "
                       "third-party rights.\n\nBellwick and its developers are not liable for any "
                       "legal issues caused by user-added sounds."));

    auto* buttons = addButtonRow();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // "&&": a lone "&" would be taken as a shortcut marker and vanish.
    auto* agree = new QPushButton(QStringLiteral("I Understand && Agree"), this);
    agree->setAccessibleName(QStringLiteral("I Understand & Agree"));
    cancel->setAutoDefault(false);
    agree->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(agree);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(agree, &QPushButton::clicked, this, [this] {
        if (onAccept_) onAccept_();
    });

    agree->setFocus();
    fitToText();
}

// A flag that was never stored counts as not accepted.
bool DisclaimerSheet::acknowledged(const Defaults& defaults) {
    return defaults.get<bool>(acknowledgedKey).value_or(false);
}

void DisclaimerSheet::runAfterAcknowledgement(Defaults& defaults, QWidget* parent,
                                              std::function<void()> then) {
    if (acknowledged(defaults)) {
        then();
        return;
    }
    QPointer<QWidget> presenter = parent;
    auto* sheet = new DisclaimerSheet({}, parent ? parent->window() : nullptr);
    sheet->onAccept_ = [&defaults, presenter, sheet, then = std::move(then)]() mutable {
        defaults.set(std::string(acknowledgedKey), true);
        // What follows (a file dialog) runs an event loop of its own, which may delete the
        // closed sheet, and this handler with it, while it runs (GTK's dialog does). It starts
        // once the click has been handled, owning nothing of the sheet.
        if (presenter) QTimer::singleShot(0, presenter, std::move(then));
        sheet->accept();
    };
    sheet->open();
}

}  // namespace bellwick
