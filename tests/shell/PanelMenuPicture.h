#pragma once

#include <QColor>
#include <QImage>
#include <vector>

#include "TrayMenuReader.h"

namespace bellwick::test {

// The menu as a panel draws it from the dbusmenu layout, without any of Bellwick's code: a
// check box for each toggle item, then the item's pixmap and its label, on the panel's own
// menu colours (white, or the #2F2F2F of Xfce's dark themes).
QImage panelMenuPicture(const std::vector<MenuEntry>& entries, const QColor& background,
                        const QColor& text);

}  // namespace bellwick::test
