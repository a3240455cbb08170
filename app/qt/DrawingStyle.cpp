/*
 * Follows the base styles down from the application's style to the innermost, then has the factory
 * build another by name.
 */
#include "qt/DrawingStyle.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace bellwick {

QStyle* createDrawingStyle() {
    QStyle* style = QApplication::style();
    while (auto* proxy = qobject_cast<QProxyStyle*>(style)) {
        if (!proxy->baseStyle()) break;
        style = proxy->baseStyle();
    }
    return QStyleFactory::create(style->name());
}

}  // namespace bellwick
