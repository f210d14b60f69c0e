#pragma once

#include "ax/Names.h"

#include <vector>

// The exported tree's shape, shared by the export and its replay.
namespace pelorin::treeformat {

// Attributes written under a short key of their own; every other attribute read is written
// under its accessibility name in "attributes". A key that is missing means the element does
// not have the attribute; null means it has no value; {"error": code} means the read failed.
struct Field {
    const char* key;
    const QString& attribute;
    bool flag; // a number written as true or false
};

inline const std::vector<Field>& fields() {
    static const std::vector<Field> list{
        {"role", ax::attr::role, false},
        {"subrole", ax::attr::subrole, false},
        {"identifier", ax::attr::identifier, false},
        {"title", ax::attr::title, false},
        {"description", ax::attr::description, false},
        {"value", ax::attr::value, false},
        {"enabled", ax::attr::enabled, true},
        {"focused", ax::attr::focused, true},
        {"selected", ax::attr::selected, true},
    };
    return list;
}

// The other attributes read of every element: those the driver follows or reads.
inline QStringList otherAttributes() {
    return {ax::attr::minValue,   ax::attr::maxValue, ax::attr::windows,    ax::attr::focusedWindow,
            ax::attr::mainWindow, ax::attr::sheets,   ax::attr::rows,       ax::attr::selectedRows,
            ax::attr::document,   ax::attr::url,      ax::attr::closeButton};
}

// Key of the nested children ("AXChildren"), of the actions, and of a reference by id.
inline constexpr const char* children = "children";
inline constexpr const char* actions = "actions";
inline constexpr const char* actionErrors = "actionErrors";
inline constexpr const char* attributes = "attributes";
inline constexpr const char* id = "id";
inline constexpr const char* ref = "ref";
inline constexpr const char* refs = "refs";
inline constexpr const char* error = "error";
inline constexpr const char* url = "url";
inline constexpr const char* texts = "texts";

} // namespace pelorin::treeformat
