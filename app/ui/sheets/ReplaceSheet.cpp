#include "ui/sheets/ReplaceSheet.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "sounds/SoundLibrary.h"
#include "ui/controls/TextStyle.h"
#include "ui/sheets/SheetLayout.h"

namespace bellwick {
namespace {

// A name as long as a name can be, with no space to wrap at, would make the sheet as wide as
// it: its middle gives way.
QString quoted(const std::filesystem::path& name, bool whole = false) {
    QString text = QFile::decodeName(name.string().c_str());
    constexpr qsizetype longest = 48;
    if (!whole && text.size() > longest)
        text = text.left(longest / 2) + QStringLiteral("\u2026") + text.right(longest / 2 - 1);
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

}  // namespace

ReplaceSheet::ReplaceSheet(const ImportPlan::Entry& clash, std::size_t questionsLeft,
                           QWidget* parent)
    : QDialog(parent),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      replace_(new QPushButton(QStringLiteral("Replace"), this)),
      keepBoth_(new QPushButton(QStringLiteral("Keep Both"), this)) {
    const QString name = quoted(clash.source.filename());
    const QString title = QStringLiteral("Replace %1?").arg(name);
    setObjectName(QStringLiteral("replaceSheet"));
    // Window lists and screen readers have room for the whole name.
    setWindowTitle(QStringLiteral("Replace %1?").arg(quoted(clash.source.filename(), true)));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* headline = new QLabel(title, this);
    headline->setFont(SheetLayout::headline(*this));
    headline->setWordWrap(true);
    layout->addWidget(headline);

    auto* body = new QLabel(
        QStringLiteral("A custom sound named %1 already exists. Replace puts the new file in "
                       "its place, and the triggers that use it play the new one. Keep Both "
                       "adds the new file as %2.")
            .arg(name, quoted(clash.keptAs)),
        this);
    body->setWordWrap(true);
    body->setFont(TextStyle::footnote(this));
    TextStyle::secondary(body);
    layout->addWidget(body);

    auto* buttons = new QHBoxLayout;
    if (questionsLeft > 1) {
        applyToAll_ = new QCheckBox(QStringLiteral("Apply to all"), this);
        applyToAll_->setToolTip(
            QStringLiteral("Give the same answer for the %1 other files whose names are taken")
                .arg(questionsLeft - 1));
        buttons->addWidget(applyToAll_);
    }
    buttons->addStretch(1);
    cancel_->setAutoDefault(false);
    replace_->setAutoDefault(false);
    keepBoth_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(replace_);
    buttons->addWidget(keepBoth_);
    layout->addLayout(buttons);
    // Tab follows the row from its left end.
    if (applyToAll_) QWidget::setTabOrder(applyToAll_, cancel_);
    QWidget::setTabOrder(cancel_, replace_);
    QWidget::setTabOrder(replace_, keepBoth_);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(replace_, &QPushButton::clicked, this, [this] {
        choice_ = NameTaken::replace;
        accept();
    });
    connect(keepBoth_, &QPushButton::clicked, this, [this] {
        choice_ = NameTaken::keepBoth;
        accept();
    });
    keepBoth_->setFocus();
    SheetLayout::fitToText(*this, 380);
}

void ReplaceSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        SheetLayout::fitToText(*this, 380);
}

void ReplaceSheet::askAbout(SoundLibrary& library, QWidget* parent,
                            std::vector<std::filesystem::path> files,
                            std::function<void(const ImportPlan& plan)> then) {
    auto plan = std::make_shared<ImportPlan>(
        files, [&library](const std::filesystem::path& name) { return library.nameTaken(name); });
    if (!plan->nextQuestion()) {
        if (parent) then(*plan);
        return;
    }
    askNext(std::move(plan), parent, std::move(then));
}

void ReplaceSheet::askNext(std::shared_ptr<ImportPlan> plan, QWidget* parent,
                           std::function<void(const ImportPlan& plan)> then) {
    QPointer<QWidget> presenter = parent;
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
