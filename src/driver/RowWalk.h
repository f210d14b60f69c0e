#pragma once

#include "SCUI.h"

#include <QStringList>
#include <optional>
#include <unordered_map>

namespace pelorin {

// What a Team Library row shows: its cell texts and its identifier.
struct RowTexts {
    QStringList columns;
    std::optional<QString> stableID;
};

// Reads one row in a single bounded breadth-first walk, asking for each element's role,
// children, identifier, value and title together, once. The results are those of walking the
// row once more for each cell (cell texts) and once for the identifier: the walk from the row
// is walk(row) itself, and each cell's share of it is walk(cell) whenever no element is shared
// between cells (or between a cell and the rest of the row) and no bound cut the walk short.
// Otherwise the affected cells are walked again on their own, from the attributes already read.
class RowWalk {
public:
    RowWalk(const SCUI& ui, const ax::Element& row);
    RowTexts read();

private:
    struct Facts {
        QString role;
        SCUI::Elements children;
        QString identifier;
        QString text; // "AXValue", or "AXTitle" when that is empty
        std::optional<SCUI::Elements> sheets;
        int owner = -1; // index of the row child whose share of the walk this element is in
    };
    struct Entry {
        ax::Element element;
        int depth;
        int owner;
    };

    // The element's facts, asked for on first use.
    Facts& factsOf(const ax::Element& element);
    Facts ask(const ax::Element& element) const;
    const SCUI::Elements& sheets(const ax::Element& element, Facts& known) const;
    // Queues what walk() would queue after visiting this element: its children, then a
    // window's sheets.
    template <class Push> void expand(const ax::Element& element, Facts& known, Push push) const;
    QString cellText(const ax::Element& cell);

    const SCUI& ui_;
    ax::Element row_;
    std::unordered_map<ax::Element, Facts> facts_;
};

} // namespace pelorin
