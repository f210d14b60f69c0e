#pragma once

#include "SCUI.h"

#include <QStringList>
#include <optional>

namespace pelorin {

// What a Team Library row shows: its cell texts and its identifier.
struct RowTexts {
    QStringList columns;
    std::optional<QString> stableID;
};

// Reads one row in a single bounded breadth-first walk, asking each element once, in one
// request, for its role, children, identifier, value and title. The results are those of walking
// the row once more for each cell (its texts) and once for its identifier: the walk from the row
// is walk(row) itself, and each cell's share of it is walk(cell) whenever no element is shared
// between cells (or between a cell and the rest of the row) and no bound cut the walk short.
// Otherwise the cells are walked again on their own, over the attributes already read.
RowTexts readRow(const SCUI& ui, const ax::Element& row);

} // namespace pelorin
