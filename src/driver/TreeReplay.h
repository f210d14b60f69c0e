#pragma once

#include "ax/MemoryTree.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace pelorin {

// Builds an exported tree (TreeExport's "tree" and "detached") in `tree` and makes it the
// running application, with the file's process id and version: every read answers from the
// file, a failed read with its error code, and each listed action is recorded and answers
// success, or the code that "actionErrors" gives it. Returns the application's element. Throws
// std::runtime_error on a file that is no exported tree.
ax::Element replayTree(ax::MemoryTree& tree, const nlohmann::json& file);

// The file at `path`, parsed; throws std::runtime_error when it cannot be read or parsed.
nlohmann::json readJsonFile(const QString& path);

} // namespace pelorin
