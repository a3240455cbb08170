#include "ui/controls/PickerRow.h"

#include <QLabel>
#include <QToolButton>

#include "shell/Symbols.h"

namespace bellwick {

QLabel* PickerRow::label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(labelWidth);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

QToolButton* PickerRow::previewButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbolIcon("play.circle"));
    button->setAutoRaise(true);
    button->setAccessibleName(QStringLiteral("Preview"));
    button->setToolTip(QStringLiteral("Preview"));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace bellwick
