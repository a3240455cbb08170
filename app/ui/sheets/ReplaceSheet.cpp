/*
 * Asks, one sheet at a time, what to do with the files whose names are taken, and gathers the
 * answers in a shared ImportPlan. askAbout() builds the plan, askNext() opens a sheet for its next
 * question, and accepting that sheet records the answer and queues askNext() again. When no
 * question is left, `then` gets the plan. A rejected sheet queues nothing, so the chain simply
 * ends.
 */
#include "ui/sheets/ReplaceSheet.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "sounds/SoundLibrary.h"

namespace bellwick {
namespace {

// A name as long as a name can be, with no space to wrap at, would make the sheet as wide as
// it: its middle gives way.
QString quoted(const std::filesystem::path& name, bool whole = false) {
    QString text = QFile::decodeName(name.string().c_str());
    constexpr qsizetype longest = 48;
    // A name of 60 characters keeps its first 24 and last 23 around the ellipsis, 48 in all; one
    // of exactly 48 stays whole.
    if (!whole && text.size() > longest)
        text = text.left(longest / 2) + QStringLiteral("\u2026") + text.right(longest / 2 - 1);
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

}  // namespace

ReplaceSheet::ReplaceSheet(const ImportPlan::Entry& clash, std::size_t questionsLeft,
                           QWidget* parent)
    : TextSheet(QStringLiteral("replaceSheet"),
                QStringLiteral("Replace %1?").arg(quoted(clash.source.filename())), parent),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      replace_(new QPushButton(QStringLiteral("Replace"), this)),
      keepBoth_(new QPushButton(QStringLiteral("Keep Both"), this)) {
    // Window lists and screen readers have room for the whole name.
    setWindowTitle(QStringLiteral("Replace %1?").arg(quoted(clash.source.filename(), true)));
    addText(QStringLiteral("A custom sound named %1 already exists. Replace puts the new file in "
                           "its place, and the triggers that use it play the new one. Keep Both "
                           "adds the new file as %2.")
                .arg(quoted(clash.source.filename()), quoted(clash.keptAs)));

    auto* buttons = addButtonRow();
    // The count includes this clash: with 3 left, the box appears and its tooltip speaks of the 2
    // others.
    if (questionsLeft > 1) {
        applyToAll_ = new QCheckBox(QStringLiteral("Apply to all"), this);
        applyToAll_->setToolTip(
            QStringLiteral("Give the same answer for the %1 other files whose names are taken")
                .arg(questionsLeft - 1));
        buttons->addWidget(applyToAll_);
    }
    buttons->addStretch(1);
    // Push buttons in a dialog are auto-default unless told otherwise, and would take over as the
    // default button when focused. With this off, Keep Both stays the default.
    cancel_->setAutoDefault(false);
    replace_->setAutoDefault(false);
    keepBoth_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(replace_);
    buttons->addWidget(keepBoth_);
    // Tab follows the row from its left end.
    if (applyToAll_) QWidget::setTabOrder(applyToAll_, cancel_);
    QWidget::setTabOrder(cancel_, replace_);
    QWidget::setTabOrder(replace_, keepBoth_);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(replace_, &QPushButton::clicked, this, [this] {
        // Set before accept(), which emits the signal whose handler in askNext() reads choice().
        choice_ = NameTaken::replace;
        accept();
    });
    connect(keepBoth_, &QPushButton::clicked, this, [this] {
        choice_ = NameTaken::keepBoth;
        accept();
    });
    keepBoth_->setFocus();
    fitToText();
}

void ReplaceSheet::askAbout(SoundLibrary& library, QWidget* parent,
                            const std::vector<std::filesystem::path>& files,
                            std::function<void(const ImportPlan& plan)> then) {
    // Shared because the plan must outlive this call: each sheet's handler and each queued step
    // holds it until `then` has run.
    auto plan = std::make_shared<ImportPlan>(
        files, [&library](const std::filesystem::path& name) { return library.nameTaken(name); });
    if (!plan->nextQuestion()) {
        if (parent) then(*plan);
        return;
    }
    askNext(plan, parent, std::move(then));
}

void ReplaceSheet::askNext(const std::shared_ptr<ImportPlan>& plan, QWidget* parent,
                           std::function<void(const ImportPlan& plan)> then) {
    QPointer<QWidget> presenter = parent;
    // The pointer is used only while the sheet is built; the handlers hold the plan itself.
    const auto* clash = plan->nextQuestion();
    if (!clash) {
        // From the event loop, once the last sheet has closed.
        if (presenter)
            QTimer::singleShot(0, presenter, [plan, then = std::move(then)] { then(*plan); });
        return;
    }
    if (!presenter) return;
    auto* sheet = new ReplaceSheet(*clash, plan->questionsLeft(), presenter->window());
    connect(sheet, &QDialog::accepted, presenter,
            [sheet, plan, presenter, then = std::move(then)]() mutable {
                // applyToAll() is null for a lone clash, which counts as not ticked. The sheet can
                // be read here because it is the sender, but the queued step below must not hold
                // it, as it deletes itself on closing.
                const bool forAll = sheet->applyToAll() && sheet->applyToAll()->isChecked();
                plan->answer(sheet->choice(), forAll);
                // The next sheet once this one is closed.
                QTimer::singleShot(0, presenter, [plan, presenter, then = std::move(then)] {
                    askNext(plan, presenter, then);
                });
            });
    sheet->open();
}

}  // namespace bellwick
