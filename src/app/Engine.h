#pragma once

class QQmlEngine;
class QQuickWindow;

namespace pelorin {

// The dark look, whatever the system setting: the dark palette (set here, once, for the whole
// application), the Fusion style for the standard controls and the Japanese font. Call once
// after the application object exists and before any QML loads.
void prepareStyle();

// Qt Quick controls take their colours from their window, not from the application: hands the
// application's palette, every colour group, to a window that shows the program's QML.
void applyPalette(QQuickWindow& window);

// What every engine that shows the window needs: the module's import path, the icons and
// what assistive technologies read of its items.
void prepareEngine(QQmlEngine& engine);

// The module's main view and window, as loaded from the resources the program ships.
inline constexpr const char* mainViewUrl = "qrc:/qt/qml/Pelorin/MainView.qml";
inline constexpr const char* windowUrl = "qrc:/qt/qml/Pelorin/PelorinWindow.qml";

} // namespace pelorin
