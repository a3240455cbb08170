#include "ui/controls/TabPage.h"

#include <QVBoxLayout>

#include "ui/page/PageUpkeep.h"
#include "ui/page/WheelRule.h"

namespace bellwick {

TabPage::TabPage(MainQueue& queue, QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No Tab stop of its own: its rows take the focus, and it scrolls to the one that has it.
    setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("tabBody"));
    column_ = new QVBoxLayout(body);
    column_->setSpacing(12);
    column_->addStretch(1);
    setWidget(body);
    // The scroll area shows the window's background, not a base-coloured sheet.
    setBackgroundRole(QPalette::Window);
    body->setBackgroundRole(QPalette::Window);
    PageUpkeep::install(this, body, this);
    new WheelRule(*this, queue);
}

void TabPage::addSection(QWidget* section) {
    section->setParent(widget());
    // The stretch must stay the last item: the first section goes in at index 0, with only the
    // stretch present, the next at 1.
    column_->insertWidget(column_->count() - 1, section);
}

}  // namespace bellwick
