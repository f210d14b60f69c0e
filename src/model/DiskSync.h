#pragma once

namespace pelorin {

// Puts the open file's data on the disk itself, not just in the drive's cache where the
// platform's plain sync stops there (macOS: F_FULLFSYNC). Returns false on failure.
bool syncFileToDisk(int fd);
// The same for an open folder, so that a rename in it outlives a power cut.
bool syncFolderToDisk(int fd);

} // namespace pelorin
