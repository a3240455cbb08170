/*
 * Makes checkable menu items look and measure as if they had no icon, and passes everything else
 * to the underlying style unchanged.
 */
#include "shell/MenuCheckStyle.h"

#include <QStyleOptionMenuItem>
#include <optional>

#include "qt/DrawingStyle.h"
#include "ui/controls/ContrastStyle.h"

namespace bellwick {
namespace {

// Gives a changed copy, as the option belongs to the caller and is const. The result is empty when
// there is nothing to change: another kind of option, an item that cannot be checked, or one
// without an icon.
std::optional<QStyleOptionMenuItem> withoutIcon(const QStyleOption* option) {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item || item->checkType == QStyleOptionMenuItem::NotCheckable || item->icon.isNull())
        return std::nullopt;
    QStyleOptionMenuItem plain(*item);
    plain.icon = QIcon();
    return plain;
}

}  // namespace

// The application's own style underneath, so the menu looks like every other one, boxes mended
// as everywhere.
MenuCheckStyle::MenuCheckStyle() : QProxyStyle(new ContrastStyle(createDrawingStyle())) {}

void MenuCheckStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element == CE_MenuItem)
        if (auto plain = withoutIcon(option)) {
            QProxyStyle::drawControl(element, &*plain, painter, widget);
            return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize MenuCheckStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& size, const QWidget* widget) const {
    // Must use the same test as drawControl; otherwise the menu would be measured with an icon
    // that is never drawn.
    if (type == CT_MenuItem)
        if (auto plain = withoutIcon(option))
            return QProxyStyle::sizeFromContents(type, &*plain, size, widget);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

}  // namespace bellwick
