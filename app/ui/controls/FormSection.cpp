#include "ui/controls/FormSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/SectionContext.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/WrappingLabel.h"

namespace bellwick {

FormSection::FormSection(const QString& title, QWidget* parent)
    : QWidget(parent),
      box_(new QGroupBox(title, this)),
      rows_(new QVBoxLayout(box_)),
      footer_(new WrappingLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(box_);
    layout->addWidget(footer_);
    footer_->setFont(TextStyle::caption(this));
    footer_->setContentsMargins(8, 0, 8, 0);
    TextStyle::secondary(footer_);
    footer_->hide();
    box_->setAccessibleName(title);
    if (!title.isEmpty()) SectionContext::name(this, title);
}

void FormSection::setFooter(const QString& text) {
    footer_->setText(text);
    footer_->setVisible(!text.isEmpty());
}

}  // namespace bellwick
