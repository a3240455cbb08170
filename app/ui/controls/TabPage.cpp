/*
 * Builds a scroll area around one body widget whose column ends in a stretch.
 */
#include "ui/controls/TabPage.h"

#include <QVBoxLayout>

namespace bellwick {

TabPage::TabPage(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("tabBody"));
    column_ = new QVBoxLayout(body);
    column_->setSpacing(12);
    column_->addStretch(1);
    setWidget(body);
    // The scroll area shows the window's background, not a base-coloured sheet.
    setBackgroundRole(QPalette::Window);
    body->setBackgroundRole(QPalette::Window);
}

void TabPage::addSection(QWidget* section) {
    section->setParent(widget());
    // The stretch must stay the last item: the first section goes in at index 0, with only the
    // stretch present, the next at 1.
    column_->insertWidget(column_->count() - 1, section);
}

}  // namespace bellwick
