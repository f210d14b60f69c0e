#pragma once

#include <QList>
#include <QStringList>

class QQmlEngine;
class QQuickWindow;
class QTranslator;

namespace pelorin {

// The dark look, whatever the system setting: the dark palette (set here, once, for the whole
// application), the Fusion style for the standard controls and the Japanese font. Call once
// after the application object exists and before any QML loads.
void prepareStyle();
// The window's font: Noto Sans CJK JP where it is installed (Linux), else the Mac's Japanese
// system font.
QStringList windowFontFamilies();

// Qt's own texts (the Mac's application menu, the standard dialogs' buttons) in Japanese, like
// the rest of the window: each catalogue from the first folder that has it (inside the bundle
// on a Mac, then Qt's own folder). Returns the translators installed, owned by the application.
QStringList qtTranslationFolders();
QList<QTranslator*> installQtTranslations(const QStringList& folders = qtTranslationFolders());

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
