#pragma once

#include <QString>
#include <cstdint>

namespace ax::atspi {

// The AT-SPI roles and states this backend reads (values of the AT-SPI role and state types).
namespace role {
constexpr uint alert = 2, checkBox = 7, comboBox = 11, dialog = 16, filler = 20, frame = 23,
               image = 27, label = 29, list = 31, menu = 33, menuBar = 34, menuItem = 35,
               panel = 39, popupMenu = 41, progressBar = 42, pushButton = 43, radioButton = 44,
               scrollPane = 49, slider = 51, table = 55, tableCell = 56, text = 61,
               toggleButton = 62, toolBar = 63, tree = 65, treeTable = 66, window = 69,
               section = 85, application = 75, entry = 79, tableRow = 90, listBox = 98,
               grouping = 99, staticText = 116;
} // namespace role

namespace state {
constexpr int active = 1, defunct = 6, enabled = 8, selected = 23, sensitive = 24, showing = 25,
              visible = 30, managesDescendants = 31;
inline bool has(std::uint64_t states, int bit) {
    return (states >> bit) & 1u;
}
} // namespace state

// The role name the driver knows ("AXButton", …) for an AT-SPI role; "AXUnknown" otherwise.
QString axRoleOf(uint atspiRole);

bool isWindowRole(uint atspiRole);
bool isSheetRole(uint atspiRole);
bool isTableRole(uint atspiRole);
// Roles whose "AXValue" is the accessible name (the text they show).
bool valueIsName(uint atspiRole);

} // namespace ax::atspi
