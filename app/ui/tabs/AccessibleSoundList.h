#pragma once

namespace bellwick {

// Tells Qt's accessibility layer how the Sounds tab's list reads: one child per row, in order.
// A sound row on screen is its row widget, whose buttons ("Preview Thud", "Remove Thud") are
// its children; the other rows (headings, notes, sounds scrolled away) are plain items. Qt's
// own list would show the rows' texts only, never the buttons. Idempotent.
void installSoundListAccessibility();

}  // namespace bellwick
