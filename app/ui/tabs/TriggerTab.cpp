#include "ui/tabs/TriggerTab.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/controls/BoundCheckBox.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/TabOrder.h"

namespace bellwick {

TriggerTab::TriggerTab(UiServices& services, const QString& groupToggle, Setting<bool>& group,
                       QWidget* parent)
    : TabPage(parent), services_(services) {
    auto* first = new FormSection(QString(), this);
    groupSwitch_ = new BoundCheckBox(groupToggle, group, first);
    first->rows().addWidget(groupSwitch_);
    addSection(first);
}

void TriggerTab::addGroupSection(QWidget* section) {
    addSection(section);
    section->setVisible(groupSwitch_->isChecked());
    connect(groupSwitch_, &QCheckBox::toggled, section, &QWidget::setVisible);
}

TriggerSection* TriggerTab::addTrigger(std::string_view defaultSoundKey,
                                       const TriggerSection::Texts& texts) {
    auto* section = new TriggerSection(services_, defaultSoundKey, texts, this);
    addGroupSection(section);
    return section;
}

void TriggerTab::finish() {
    TabOrder::byLayout(widget());
    // Built with the window but shown only when chosen: once the window is up, its style and
    // layout are prepared in a quiet moment, so that choosing the tab only paints it.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* top = window(); top != this) top->installEventFilter(this);
    });
}

bool TriggerTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && !warm_) {
        watched->removeEventFilter(this);
        QTimer::singleShot(250, this, [this] { warmUp(); });
    }
    return TabPage::eventFilter(watched, event);
}

void TriggerTab::warmUp() {
    if (warm_ || isVisible()) return;
    warm_ = true;
    for (QWidget* w : findChildren<QWidget*>()) w->ensurePolished();
    if (auto* top = widget()) {
        top->resize(viewport()->size().width(), top->sizeHint().height());
        if (top->layout()) top->layout()->activate();
    }
}

}  // namespace bellwick
