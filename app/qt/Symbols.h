#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>
#include <string_view>

namespace bellwick {

// The mid tone of the pixmaps handed to the panel: a contrast of at least 3:1 on white and on
// the dark menus of Xfce (#2F2F2F).
inline const QColor panelSymbolColor{0x86, 0x86, 0x86};

// Every symbol comes from Bellwick's own set of one-colour drawings, never the icon theme's
// (themes mix full-colour icons and symbols of other weights), tinted and drawn at the pixel
// ratio of the screen it lands on. Unknown symbols give a null icon.
//
// In a colour of the application palette, read each time it paints (so a change of palette is
// followed); disabled and selected icons take that role's disabled and highlighted-text colours.
QIcon symbolIcon(std::string_view symbol, QPalette::ColorRole role = QPalette::WindowText);
// In one fixed colour, half transparent while disabled.
QIcon symbolIcon(std::string_view symbol, const QColor& colour);
// For what the panel paints (the tray item, its menu): the panel tone.
QIcon panelSymbolIcon(std::string_view symbol);
// Nothing to see, at the size of a symbol: keeps the place of a symbol in a menu whose other
// items have one, so that every label starts at the same place.
QIcon blankSymbolIcon();

// The resource path of the bundled drawing of a symbol.
QString bundledSymbolPath(std::string_view symbol);

// Makes the resources of this library available; call once before the first icon.
void initShellResources();

}  // namespace bellwick
