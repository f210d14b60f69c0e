#pragma once

#include "SCUI.h"

#include <optional>

namespace drivertest {

// The Team Library read the literal way: every row walked once per cell and once more for its
// identifier, every attribute of every element asked for in a request of its own. The
// program's reading must give exactly these results, with far fewer requests.
std::optional<pelorin::Film> referenceFilm(const pelorin::SCUI& ui, const ax::Element& row);
pelorin::SCUI::Snapshot referenceSnapshot(const pelorin::SCUI& ui);

} // namespace drivertest
