#include "ui/controls/FittingTabs.h"

#include <QEvent>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <array>

#include "qt/DrawingStyle.h"
#include "ui/controls/AccessibleControls.h"

namespace bellwick {
namespace {

constexpr int compactPadding = 10;  // px left of the style's padding around a label
constexpr int iconGap = 4;          // what QTabBar adds between a tab's symbol and its label

// How the tabs give way, in order: less padding, then no symbols, then both. A style that
// ignores the padding asked of it (it lays labels out by another style's metrics) skips the
// steps that would cut its labels.
struct Fit {
    bool compact;
    bool symbols;
};
constexpr std::array<Fit, 4> fits{{{false, true}, {true, true}, {false, false}, {true, false}}};

// The drawing style with less padding around the labels while the bar is compact. Over a proxy
// the padding would change the tabs' size but not where the style puts their labels.
class CompactTabStyle final : public QProxyStyle {
  public:
    CompactTabStyle() : QProxyStyle(createDrawingStyle()) {}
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

    int level() const {
        if (!fit_.symbols) return 2;
        return fit_.compact ? 1 : 0;
    }

    void fitTo(int available) {
        Fit wanted = fits.back();
        for (const Fit& fit : fits)
            if (widthAt(fit) <= available && labelsWholeAt(fit)) {
                wanted = fit;
                break;
            }
        if (wanted.compact == fit_.compact && wanted.symbols == fit_.symbols) return;
        apply(wanted);
        // Lays the tabs out again with the new hints.
        setIconSize(iconSize());
    }

    QString drawnLabel(int index) const {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        return option.text;
    }

    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        if (!fit_.symbols && !tabIcon(index).isNull())
            size.setWidth(size.width() - iconSize().width() - iconGap);
        return size;
    }

  protected:
    void initStyleOption(QStyleOptionTab* option, int index) const override {
        QTabBar::initStyleOption(option, index);
        if (fit_.symbols || option->icon.isNull()) return;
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
    void apply(const Fit& fit) const {
        fit_ = fit;
        style_->compact = fit.compact;
    }
    int widthAt(const Fit& fit) const {
        const Fit saved = fit_;
        apply(fit);
        int sum = 0;
        for (int i = 0; i < count(); ++i) sum += tabSizeHint(i).width();
        apply(saved);
        return sum;
    }
    // Whether every label has the room to be drawn whole in its tab, as the style lays it out.
    bool labelsWholeAt(const Fit& fit) const {
        const Fit saved = fit_;
        apply(fit);
        bool whole = true;
        for (int i = 0; i < count() && whole; ++i) {
            QStyleOptionTab option;
            QTabBar::initStyleOption(&option, i);
            option.rect = QRect(QPoint(0, 0), tabSizeHint(i));
            if (!fit.symbols) option.icon = QIcon();
            const QRect text = style()->subElementRect(QStyle::SE_TabBarTabText, &option, this);
            whole = text.width() >= fontMetrics().size(Qt::TextShowMnemonic, tabText(i)).width();
        }
        apply(saved);
        return whole;
    }

    CompactTabStyle* style_;
    mutable Fit fit_ = fits.front();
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

QString FittingTabs::drawnLabel(int index) const { return fitting(tabBar())->drawnLabel(index); }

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
