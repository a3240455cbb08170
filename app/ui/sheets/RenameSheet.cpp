/*
 * Asks for a new name for a sound and only collects the text: nothing here renames anything. The
 * field starts with the current name, each edit decides whether the Rename button is enabled, and
 * text() returns the field as it was typed.
 */
#include "ui/sheets/RenameSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/tabs/SoundListModel.h"

namespace bellwick {

RenameSheet::RenameSheet(const QString& name, QWidget* parent)
    : QDialog(parent),
      field_(new QLineEdit(name, this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      rename_(new QPushButton(QStringLiteral("Rename"), this)) {
    setObjectName(QStringLiteral("renameSheet"));
    setWindowTitle(QStringLiteral("Rename Sound"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Rename Sound"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    field_->setPlaceholderText(QStringLiteral("Name"));
    field_->setAccessibleName(QStringLiteral("Name"));
    field_->setFixedWidth(260);
    // With the old name selected, typing replaces it.
    field_->selectAll();
    layout->addWidget(field_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addWidget(rename_);
    layout->addLayout(buttons);
    layout->setAlignment(buttons, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // An auto-default button with the focus would take Return; without this, Return on Cancel
    // would no longer mean Rename.
    cancel_->setAutoDefault(false);
    rename_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(rename_, &QPushButton::clicked, this, &QDialog::accept);
    // The result of query decides, not the raw text. Return cannot get round it, since a disabled
    // default button is not clicked.
    auto update = [this] { rename_->setEnabled(!SoundListModel::query(field_->text()).isEmpty()); };
    connect(field_, &QLineEdit::textChanged, this, update);
    // textChanged reports later edits only, so the starting name is checked here.
    update();
}

QString RenameSheet::text() const { return field_->text(); }

}  // namespace bellwick
