/*
 * Builds a picker row's label and its idle preview button; each call makes a new widget and hands
 * it the parent given.
 */
#include "ui/controls/PickerRow.h"

#include <QLabel>
#include <QToolButton>

#include "ui/controls/SymbolButton.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/page/LabelColumn.h"

namespace bellwick {

QLabel* PickerRow::label(const QString& text, QWidget* buddy, QWidget* parent, bool wraps) {
    QLabel* label = wraps ? new WrappingLabel(text, parent) : new QLabel(text, parent);
    LabelColumn::join(label);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

SymbolButton* PickerRow::previewButton(QWidget* parent) {
    // The same symbol and word PreviewToggle sets while nothing plays and no subject is named.
    return new SymbolButton("play.circle", QStringLiteral("Preview"), QStringLiteral("Preview"),
                            parent);
}

}  // namespace bellwick
