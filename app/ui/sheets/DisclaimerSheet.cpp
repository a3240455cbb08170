#include "ui/sheets/DisclaimerSheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Defaults.h"
#include "ui/controls/TextStyle.h"

namespace bellwick {

DisclaimerSheet::DisclaimerSheet(std::function<void()> onAccept, QWidget* parent)
    : QDialog(parent), onAccept_(std::move(onAccept)) {
    setObjectName(QStringLiteral("disclaimerSheet"));
    setWindowTitle(QStringLiteral("Before You Add Custom Sounds"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* headline = new QLabel(QStringLiteral("Before You Add Custom Sounds"), this);
    QFont headlineFont = font();
    headlineFont.setBold(true);
    headlineFont.setPointSizeF(headlineFont.pointSizeF() > 0 ? headlineFont.pointSizeF() * 1.1
                                                             : 11.0);
    headline->setFont(headlineFont);
    layout->addWidget(headline);

    auto* body = new QLabel(
        QStringLiteral("You are solely responsible for any audio files you add to Bellwick. "
                       "Make sure they do not infringe copyrights, trademarks, or other "
                       "third-party rights.\n\nBellwick and its developers are not liable for any "
                       "legal issues caused by user-added sounds."),
        this);
    body->setWordWrap(true);
    body->setFont(TextStyle::footnote(this));
    TextStyle::secondary(body);
    layout->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // "&&": a lone "&" would be taken as a shortcut marker and vanish.
    auto* agree = new QPushButton(QStringLiteral("I Understand && Agree"), this);
    agree->setAccessibleName(QStringLiteral("I Understand & Agree"));
    cancel->setAutoDefault(false);
    agree->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(agree);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(agree, &QPushButton::clicked, this, [this] {
        if (onAccept_) onAccept_();
    });

    agree->setFocus();
    fitToText();
}

void DisclaimerSheet::fitToText() {
    // Styles size a button to its text with a few pixels to spare, and draw the default one's
    // thicker frame into them: the text would touch the border.
    const int padding = fontMetrics().averageCharWidth();
    for (auto* button : findChildren<QPushButton*>())
        button->setMinimumWidth(button->sizeHint().width() + 2 * padding);
    // A top-level layout does not size a wrapped label by its width; ask for the height the
    // whole text needs at this width, so no font cuts it off.
    const int width = std::max(380, layout()->minimumSize().width());
    setFixedSize(width, layout()->totalHeightForWidth(width));
}

void DisclaimerSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitToText();
}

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
