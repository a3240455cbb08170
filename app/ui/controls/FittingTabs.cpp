#include "ui/controls/FittingTabs.h"

#include <QEvent>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>

#include "ui/controls/AccessibleControls.h"

namespace bellwick {
namespace {

constexpr int compactPadding = 10;  // px left of the style's padding around a label
constexpr int iconGap = 4;          // what QTabBar adds between a tab's symbol and its label

// The application's style with less padding around the labels while the bar is compact.
class CompactTabStyle final : public QProxyStyle {
  public:
    bool compact = false;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        if (compact && metric == PM_TabBarTabHSpace) return std::min(value, compactPadding);
        return value;
    }
};

}  // namespace

// Its own class name, so the accessibility layer gives it the tabs that report their state.
class FittingTabBar final : public QTabBar {
    Q_OBJECT
  public:
    explicit FittingTabBar(QWidget* parent) : QTabBar(parent), style_(new CompactTabStyle) {
        // Owned by the tab widget, which deletes it after this bar.
        style_->setParent(parent);
        setStyle(style_);
    }

    int level() const { return level_; }

    void fitTo(int available) {
        int wanted = 2;
        for (int level = 0; level < 2; ++level)
            if (widthAt(level) <= available) {
                wanted = level;
                break;
            }
        if (wanted == level_) return;
        apply(wanted);
        // Lays the tabs out again with the new hints.
        setIconSize(iconSize());
    }

    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        if (level_ >= 2 && !tabIcon(index).isNull())
            size.setWidth(size.width() - iconSize().width() - iconGap);
        return size;
    }

  protected:
    void initStyleOption(QStyleOptionTab* option, int index) const override {
        QTabBar::initStyleOption(option, index);
        if (level_ < 2 || option->icon.isNull()) return;
        option->icon = QIcon();
        // The base elided the label for a tab that still had its symbol.
        option->text = tabText(index);
        if (elideMode() != Qt::ElideNone) {
            const QRect text = style()->subElementRect(QStyle::SE_TabBarTabText, option, this);
            option->text = fontMetrics().elidedText(option->text, elideMode(), text.width(),
                                                    Qt::TextShowMnemonic);
        }
    }

  private:
    void apply(int level) const {
        level_ = level;
        style_->compact = level >= 1;
    }
    int widthAt(int level) const {
        const int saved = level_;
        apply(level);
        int sum = 0;
        for (int i = 0; i < count(); ++i) sum += tabSizeHint(i).width();
        apply(saved);
        return sum;
    }

    CompactTabStyle* style_;
    mutable int level_ = 0;
};

namespace {

FittingTabBar* fitting(QTabBar* bar) { return static_cast<FittingTabBar*>(bar); }

}  // namespace

FittingTabs::FittingTabs(QWidget* parent) : QTabWidget(parent) {
    installAccessibleControls();
    setTabBar(new FittingTabBar(this));
    // The last resort, for huge fonts: shortened labels, then arrows to reach the rest.
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(true);
}

int FittingTabs::compaction() const { return fitting(tabBar())->level(); }

void FittingTabs::refit() {
    // The frame of the tab widget takes a few pixels on each side in most styles.
    fitting(tabBar())->fitTo(width() - 4);
}

void FittingTabs::resizeEvent(QResizeEvent* event) {
    refit();
    QTabWidget::resizeEvent(event);
}

void FittingTabs::changeEvent(QEvent* event) {
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) refit();
}

}  // namespace bellwick

#include "FittingTabs.moc"
