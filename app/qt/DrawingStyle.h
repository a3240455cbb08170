#pragma once

class QStyle;

namespace bellwick {

// A new instance of the style that draws the application's widgets: the one under every proxy
// style wrapped round it (Bellwick's own, qt6ct's). A proxy's changes reach only the style right
// under it, so a proxy meant to change how widgets are drawn wraps this one. Null when the
// style cannot be made again by name.
QStyle* createDrawingStyle();

}  // namespace bellwick
