#pragma once

#include "SCUI.h"

#include <QString>
#include <vector>

namespace pelorin {

// One step of the connection check: what was checked, whether it passed, what was found (for a
// failed step: what was looked for and what was there instead) and, when it failed, what to do.
struct CheckStep {
    QString name;
    bool passed = false;
    QString found;
    QString advice;
    // The user's own texts that `found` quotes (a team, titles), which an export may hide.
    QStringList userTexts;
};

struct ConnectionReport {
    std::vector<CheckStep> steps;
    // Every step passed (a report stops at the first step that fails).
    bool passed() const;
    // One line per step, for a terminal.
    QString text() const;
};

// Walks, in order, everything a load and a run need, through the same finders the run uses,
// and stops at the first step that fails. Reads only: it presses nothing and selects nothing.
ConnectionReport checkConnection(const SCUI& ui);

} // namespace pelorin
