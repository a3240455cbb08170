/*
 * Stacks a group box over a footer label, with the rows in a content widget inside the box so that
 * folding hides one widget. When the section is collapsible, a button is laid by hand over the
 * box's title and the box paints its frame without the text. The button holds the fold state; its
 * signal updates the content, margins, painting and footer together. An event filter on the box
 * moves the button whenever the title may have moved.
 */
#include "ui/controls/FormSection.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/DisclosureButton.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/page/SectionContext.h"
#include "ui/page/TabOrder.h"

namespace bellwick {
namespace {

// A group box whose title a disclosure button draws over, in the style's own place for it.
class SectionBox final : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;
    bool titleHidden = false;
    bool folded = false;

    // The box keeps its title text even while the button covers it, so the style still reserves
    // and reports the title's place.
    QRect titleRect() {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                       this);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (!titleHidden) {
            QGroupBox::paintEvent(event);
            return;
        }
        if (folded) return;  // the title alone, no empty frame under it
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        // The frame where the style puts it; the title's text is the button's.
        option.textColor = QColor();
        // With no valid textColor the style takes the title's colour from the palette, so the text
        // roles are made transparent. This changes the option's copy only; the widget's palette,
        // which its children inherit, stays as it was.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                option.palette.setColor(group, role, Qt::transparent);
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }
};

}  // namespace

FormSection::FormSection(const QString& title, QWidget* parent)
    : QWidget(parent),
      box_(new SectionBox(title, this)),
      content_(new QWidget(box_)),
      rows_(new QVBoxLayout(content_)),
      footer_(new WrappingLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(box_);
    layout->addWidget(footer_);
    auto* inBox = new QVBoxLayout(box_);
    inBox->addWidget(content_);
    // Kept because folding sets the margins to zero and unfolding needs the style's own ones back.
    boxMargins_ = inBox->contentsMargins();
    rows_->setContentsMargins(0, 0, 0, 0);
    footer_->setFont(TextStyle::caption(this));
    footer_->setContentsMargins(8, 0, 8, 0);
    TextStyle::secondary(footer_);
    footer_->hide();
    box_->setAccessibleName(title);
    if (!title.isEmpty()) SectionContext::name(this, title);
}

void FormSection::setFooter(const QString& text) {
    footer_->setText(text);
    showFooter();
}

void FormSection::showFooter() {
    // A footer text set while the section is folded stays hidden until the unfolding calls this
    // again.
    footer_->setVisible(!footer_->text().isEmpty() && !isCollapsed());
}

bool FormSection::isCollapsed() const { return disclosure_ && !disclosure_->isExpanded(); }

void FormSection::setCollapsible(bool collapsible) {
    // Does nothing if the mode is already right, or if there is no title to put on the button.
    if (collapsible == (disclosure_ != nullptr) || box_->title().isEmpty()) return;
    auto* box = static_cast<SectionBox*>(box_);
    if (!collapsible) {
        delete disclosure_;
        disclosure_ = nullptr;
        box->titleHidden = false;
        content_->show();
        showFooter();
        box->update();
        return;
    }
    disclosure_ = new DisclosureButton(box_->title(), box_);
    TabOrder::markLeading(disclosure_);
    box->titleHidden = true;
    box_->installEventFilter(this);
    // The button stores its new state before it emits, so isCollapsed(), read through
    // showFooter(), already gives the new answer here.
    connect(disclosure_, &DisclosureButton::expandedChanged, this, [this, box](bool expanded) {
        content_->setVisible(expanded);
        box->folded = !expanded;
        box_->layout()->setContentsMargins(expanded ? boxMargins_ : QMargins());
        box_->update();
        showFooter();
    });
    placeDisclosure();
    // A child created after its parent was shown stays hidden until it is shown explicitly.
    disclosure_->show();
}

void FormSection::placeDisclosure() {
    // The event filter stays on the box after the button is deleted, so this can be called without
    // one.
    if (!disclosure_) return;
    const QRect title = static_cast<SectionBox*>(box_)->titleRect();
    const QSize hint = disclosure_->sizeHint();
    // Where the style writes the title, the arrow first.
    const int height = std::min(hint.height(), std::max(title.height(), 1) + 6);
    // A 16 px title and a 24 px hint give a height of min(24, 16 + 6) = 22. A title starting at x
    // = 10 puts the button at 6, and one starting at 2 puts it at 0, not outside the box.
    const QRect place(std::max(0, title.left() - 4), title.center().y() - height / 2 + 1,
                      std::min(hint.width(), box_->width()), height);
    disclosure_->setGeometry(place);
}

bool FormSection::eventFilter(QObject* watched, QEvent* event) {
    // No layout manages the button, so it must be placed again after each of these. The event is
    // only observed and still reaches the box.
    if (watched == box_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
         event->type() == QEvent::StyleChange))
        placeDisclosure();
    return QWidget::eventFilter(watched, event);
}

}  // namespace bellwick
