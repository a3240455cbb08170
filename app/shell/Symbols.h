#pragma once

#include <QIcon>
#include <QString>
#include <string_view>

namespace bellwick {

// The freedesktop icon-theme name that stands for a system symbol; empty when none is known.
QString themeIconName(std::string_view symbol);

// The symbol from the icon theme, or the bundled drawing of it where the theme has none, so
// that no icon is ever blank. Unknown symbols give a null icon.
QIcon symbolIcon(std::string_view symbol);

// The resource path of the bundled drawing of a symbol.
QString bundledSymbolPath(std::string_view symbol);

// Makes the resources of this library available; call once before the first icon.
void initShellResources();

}  // namespace bellwick
