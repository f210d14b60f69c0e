/*
 * Translates AT-SPI role numbers into the driver's role names and sorts the numbers into the
 * groups the backend treats alike. The predicates test the numbers directly and do not consult the
 * name table, so a role added to one has to be considered for the other as well.
 */
#include "AtSpiRoles.h"

#include "ax/Names.h"

#include <QHash>

namespace ax::atspi {

// The driver's role names, beside the AT-SPI role numbers of the same names in this namespace.
namespace axRole = ax::role;

QString axRoleOf(uint atspiRole) {
    // Built once, on the first call, and only read afterwards. Several numbers share a name, so
    // the mapping cannot be reversed: 43 and 62 both become a button.
    static const QHash<uint, QString> roles{
        {role::application, axRole::application},
        {role::frame, axRole::window},
        {role::window, axRole::window},
        {role::dialog, axRole::sheet},
        {role::alert, axRole::sheet},
        {role::table, axRole::table},
        {role::treeTable, axRole::table},
        {role::tree, axRole::outline},
        {role::tableRow, axRole::row},
        {role::tableCell, axRole::cell},
        {role::label, axRole::staticText},
        {role::staticText, axRole::staticText},
        {role::entry, axRole::textField},
        {role::text, axRole::textField},
        {role::pushButton, axRole::button},
        {role::toggleButton, axRole::button},
        {role::comboBox, axRole::popUpButton},
        {role::progressBar, axRole::progressIndicator},
        {role::checkBox, axRole::checkBox},
        {role::radioButton, axRole::radioButton},
        {role::slider, axRole::slider},
        {role::image, axRole::image},
        {role::toolBar, axRole::toolbar},
        {role::scrollPane, axRole::scrollArea},
        {role::panel, axRole::group},
        {role::filler, axRole::group},
        {role::grouping, axRole::group},
        {role::section, axRole::group},
        {role::list, axRole::list},
        {role::listBox, axRole::list},
        {role::menuBar, axRole::menuBar},
        {role::menu, axRole::menu},
        {role::popupMenu, axRole::menu},
        {role::menuItem, axRole::menuItem},
    };
    // A number without an entry, such as 0, gives the unknown role instead of an empty string.
    return roles.value(atspiRole, axRole::unknown);
}

bool isWindowRole(uint atspiRole) {
    // These are the two numbers that axRoleOf names as windows; dialogs are left to isSheetRole.
    return atspiRole == role::frame || atspiRole == role::window;
}

bool isSheetRole(uint atspiRole) {
    return atspiRole == role::dialog || atspiRole == role::alert;
}

bool isTableRole(uint atspiRole) {
    // A tree is included although axRoleOf names it an outline, so comparing the role name with
    // the table name would miss it.
    return atspiRole == role::table || atspiRole == role::treeTable || atspiRole == role::tree;
}

bool valueIsName(uint atspiRole) {
    // Besides the static texts and text fields, this covers the combo box. A push button has a
    // name too, but gives false here.
    return atspiRole == role::label || atspiRole == role::staticText || atspiRole == role::entry ||
           atspiRole == role::text || atspiRole == role::comboBox;
}

} // namespace ax::atspi
