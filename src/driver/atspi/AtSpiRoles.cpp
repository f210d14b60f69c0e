#include "AtSpiRoles.h"

#include <QHash>

namespace ax::atspi {

QString axRoleOf(uint atspiRole) {
    static const QHash<uint, QString> roles{
        {role::application, QStringLiteral("AXApplication")},
        {role::frame, QStringLiteral("AXWindow")},
        {role::window, QStringLiteral("AXWindow")},
        {role::dialog, QStringLiteral("AXSheet")},
        {role::alert, QStringLiteral("AXSheet")},
        {role::table, QStringLiteral("AXTable")},
        {role::treeTable, QStringLiteral("AXTable")},
        {role::tree, QStringLiteral("AXOutline")},
        {role::tableRow, QStringLiteral("AXRow")},
        {role::tableCell, QStringLiteral("AXCell")},
        {role::label, QStringLiteral("AXStaticText")},
        {role::staticText, QStringLiteral("AXStaticText")},
        {role::entry, QStringLiteral("AXTextField")},
        {role::text, QStringLiteral("AXTextField")},
        {role::pushButton, QStringLiteral("AXButton")},
        {role::toggleButton, QStringLiteral("AXButton")},
        {role::comboBox, QStringLiteral("AXPopUpButton")},
        {role::progressBar, QStringLiteral("AXProgressIndicator")},
        {role::checkBox, QStringLiteral("AXCheckBox")},
        {role::radioButton, QStringLiteral("AXRadioButton")},
        {role::slider, QStringLiteral("AXSlider")},
        {role::image, QStringLiteral("AXImage")},
        {role::toolBar, QStringLiteral("AXToolbar")},
        {role::scrollPane, QStringLiteral("AXScrollArea")},
        {role::panel, QStringLiteral("AXGroup")},
        {role::filler, QStringLiteral("AXGroup")},
        {role::grouping, QStringLiteral("AXGroup")},
        {role::section, QStringLiteral("AXGroup")},
        {role::list, QStringLiteral("AXList")},
        {role::listBox, QStringLiteral("AXList")},
        {role::menuBar, QStringLiteral("AXMenuBar")},
        {role::menu, QStringLiteral("AXMenu")},
        {role::popupMenu, QStringLiteral("AXMenu")},
        {role::menuItem, QStringLiteral("AXMenuItem")},
    };
    return roles.value(atspiRole, QStringLiteral("AXUnknown"));
}

bool isWindowRole(uint atspiRole) {
    return atspiRole == role::frame || atspiRole == role::window;
}

bool isSheetRole(uint atspiRole) {
    return atspiRole == role::dialog || atspiRole == role::alert;
}

bool isTableRole(uint atspiRole) {
    return atspiRole == role::table || atspiRole == role::treeTable || atspiRole == role::tree;
}

bool valueIsName(uint atspiRole) {
    return atspiRole == role::label || atspiRole == role::staticText || atspiRole == role::entry ||
           atspiRole == role::text || atspiRole == role::comboBox;
}

} // namespace ax::atspi
