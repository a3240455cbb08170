#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <string_view>

namespace bellwick {

// The freedesktop icon-theme name that stands for a system symbol; empty when none is known.
QString themeIconName(std::string_view symbol);

// Who paints a bundled drawing: Bellwick, in the colour of its palette's text (read when it
// paints, so a change to a dark palette follows), or the panel, which gets pixels in one mid
// tone that reads on light and dark menus alike.
enum class SymbolTone { paletteText, panel };

// The mid tone of the pixmaps handed to the panel: a contrast of at least 3:1 on white and on
// the dark menus of Xfce (#2F2F2F).
inline const QColor panelSymbolColor{0x86, 0x86, 0x86};

// The symbol from the icon theme, or the bundled drawing of it where the theme has none, so
// that no icon is ever blank. Unknown symbols give a null icon. symbolIcon is for what
// Bellwick paints, panelSymbolIcon for what the panel paints (the tray item, its menu).
QIcon symbolIcon(std::string_view symbol);
QIcon panelSymbolIcon(std::string_view symbol);

// The bundled drawing alone, in the tone; a null icon for unknown symbols.
QIcon bundledSymbolIcon(std::string_view symbol, SymbolTone tone);

// The resource path of the bundled drawing of a symbol.
QString bundledSymbolPath(std::string_view symbol);

// Makes the resources of this library available; call once before the first icon.
void initShellResources();

}  // namespace bellwick
