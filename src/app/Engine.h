#pragma once

class QQmlEngine;

namespace pelorin {

// The dark look, whatever the system setting: Basic controls on a dark palette and the
// Japanese font. Call once after the application object exists and before any QML loads.
void prepareStyle();

// What every engine that shows the window needs: the module's import path and the icons.
void prepareEngine(QQmlEngine& engine);

// The module's main view and window, as loaded from the resources the program ships.
inline constexpr const char* mainViewUrl = "qrc:/qt/qml/Pelorin/MainView.qml";
inline constexpr const char* windowUrl = "qrc:/qt/qml/Pelorin/PelorinWindow.qml";

} // namespace pelorin
