#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWindow;

namespace pelorin {

// The size a window opens at: the one it asks for, made smaller where the screen's free area
// (less the window's frame) is smaller, never below its minimum. A laptop's screen is shorter
// than the window the design asks for.
QSize fittedSize(QSize wanted, QSize minimum, QSize available, QMargins frame);

// Fits `window` to the free area of its screen before it is first shown, and centres it there.
void fitToScreen(QWindow& window);

} // namespace pelorin
