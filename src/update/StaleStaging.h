#pragma once

#include <QString>

namespace pelorin::update {

// Removes the entry `name` of the open folder `parent` and, when it is a folder, everything
// in it, never following a symlink and holding a few descriptors however deep the tree is.
// A missing entry counts as removed. Returns false, with errno set, when anything stays.
bool removeTree(int parent, const char* name);

// Removes the entries that a crashed update left in the open folder `folder`: those named
// `.<name>.update-<random>` and owned by this user. Returns how many were removed.
int removeStaleStaging(int folder, const QString& name);

} // namespace pelorin::update
