#pragma once

namespace bellwick {

// Tells Qt's accessibility layer what this folder's own controls are (a link, an image), so
// screen readers announce them by their role rather than as blank panels. Idempotent.
void installAccessibleControls();

}  // namespace bellwick
