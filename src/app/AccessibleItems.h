#pragma once

namespace pelorin {

// What assistive technologies read of the window's items, beyond what Qt Quick 6.4 reports on
// its own: a disabled item reads as disabled, offers no action and ignores one; an item that is
// not shown is not among its parent's children; only what the keyboard can reach is focusable;
// each action is listed once; a progress bar offers none; and a text may carry another role
// than a label (a status line).
// Installed once, before any window shows; safe to call again.
void installAccessibleItems();

} // namespace pelorin
