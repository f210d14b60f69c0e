#pragma once

#include <QString>

// The accessibility interface's names that the driver asks for and the simulator answers to,
// spelled once. QStringLiteral keeps them allocation-free; nothing may read them during static
// initialisation of another translation unit.
namespace ax {

namespace attr {
inline const QString role = QStringLiteral("AXRole");
inline const QString subrole = QStringLiteral("AXSubrole");
inline const QString identifier = QStringLiteral("AXIdentifier");
inline const QString title = QStringLiteral("AXTitle");
inline const QString value = QStringLiteral("AXValue");
inline const QString minValue = QStringLiteral("AXMinValue");
inline const QString maxValue = QStringLiteral("AXMaxValue");
inline const QString description = QStringLiteral("AXDescription");
inline const QString enabled = QStringLiteral("AXEnabled");
inline const QString children = QStringLiteral("AXChildren");
inline const QString windows = QStringLiteral("AXWindows");
inline const QString focusedWindow = QStringLiteral("AXFocusedWindow");
inline const QString mainWindow = QStringLiteral("AXMainWindow");
inline const QString sheets = QStringLiteral("AXSheets");
inline const QString rows = QStringLiteral("AXRows");
inline const QString selectedRows = QStringLiteral("AXSelectedRows");
inline const QString document = QStringLiteral("AXDocument");
inline const QString url = QStringLiteral("AXURL");
inline const QString closeButton = QStringLiteral("AXCloseButton");
inline const QString focused = QStringLiteral("AXFocused");
inline const QString selected = QStringLiteral("AXSelected");
// Not an attribute of the platform's: the element's actions as copyActionNames() gives them,
// read among its attributes by a backend that can (Platform::readsActionNamesAmongAttributes).
inline const QString actionNames = QStringLiteral("AXActionNames");
} // namespace attr

namespace role {
inline const QString application = QStringLiteral("AXApplication");
inline const QString menuBar = QStringLiteral("AXMenuBar");
inline const QString window = QStringLiteral("AXWindow");
inline const QString sheet = QStringLiteral("AXSheet");
inline const QString toolbar = QStringLiteral("AXToolbar");
inline const QString group = QStringLiteral("AXGroup");
inline const QString scrollArea = QStringLiteral("AXScrollArea");
inline const QString table = QStringLiteral("AXTable");
inline const QString outline = QStringLiteral("AXOutline");
inline const QString column = QStringLiteral("AXColumn");
inline const QString row = QStringLiteral("AXRow");
inline const QString cell = QStringLiteral("AXCell");
inline const QString staticText = QStringLiteral("AXStaticText");
inline const QString textField = QStringLiteral("AXTextField");
inline const QString image = QStringLiteral("AXImage");
inline const QString button = QStringLiteral("AXButton");
inline const QString popUpButton = QStringLiteral("AXPopUpButton");
inline const QString progressIndicator = QStringLiteral("AXProgressIndicator");
inline const QString checkBox = QStringLiteral("AXCheckBox");
inline const QString radioButton = QStringLiteral("AXRadioButton");
inline const QString slider = QStringLiteral("AXSlider");
inline const QString list = QStringLiteral("AXList");
inline const QString menu = QStringLiteral("AXMenu");
inline const QString menuItem = QStringLiteral("AXMenuItem");
// What a backend answers for an element whose kind it has no name for.
inline const QString unknown = QStringLiteral("AXUnknown");
} // namespace role

namespace subrole {
inline const QString tableRow = QStringLiteral("AXTableRow");
inline const QString tableHeaderView = QStringLiteral("AXTableHeaderView");
// A window's close button, spelled as the attribute that points at it.
inline const QString closeButton = QStringLiteral("AXCloseButton");
} // namespace subrole

namespace action {
inline const QString press = QStringLiteral("AXPress");
// Asks a table row to come into view, which is when some tables fill its cells.
inline const QString scrollToVisible = QStringLiteral("AXScrollToVisible");
} // namespace action

// Whether elements of this role hold a data grid whose contents the searches never enter.
inline bool isTableRole(const QString& r) {
    return r == role::table || r == role::outline;
}

} // namespace ax
