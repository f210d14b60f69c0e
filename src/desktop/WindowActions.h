#pragma once

class QQuickWindow;
class QWindow;

namespace pelorin::desktop {

// Brings the window to the front, out of the minimised state, and asks for the focus.
void raiseWindow(QWindow& window);

// A click on the Dock icon of the running program (a reopen event, which Qt passes on as the
// application becoming active, even when it already is) brings the window back when it is
// hidden or minimised.
void bringBackOnReopen(QWindow& window);

// Says in the log (debug) when the window has drawn its first frame: the sign that the
// program, its libraries and its QML all came up.
void reportFirstFrame(QQuickWindow& window);

} // namespace pelorin::desktop
