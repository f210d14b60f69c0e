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

// Reads every row as readRow() does, with the same requests, but level by level across the rows:
// the rows' elements of one level are asked together, so a long list costs a few batches in
// flight rather than a round trip per level of every row. The outcome is that of reading the rows
// one after another: a lost answer fails with the first failing row's error, and rows after it
// are read no further.
std::vector<RowTexts> readRows(const SCUI& ui, const SCUI::Elements& rows);

} // namespace pelorin
