#include "DiskSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace pelorin {

namespace {

#if defined(__APPLE__)
// fsync(2) on macOS hands the data to the drive, which may keep it in its cache; F_FULLFSYNC
// asks the drive to write it out. File systems without it (network volumes) get fsync.
bool fullSync(int fd) {
    return ::fcntl(fd, F_FULLFSYNC) != -1 || ::fsync(fd) == 0;
}
#endif

} // namespace

bool syncFileToDisk(int fd) {
#if defined(__APPLE__)
    return fullSync(fd);
#else
    // fdatasync also flushes the size, which is all the metadata a reader of the data needs.
    return ::fdatasync(fd) == 0;
#endif
}

bool syncFolderToDisk(int fd) {
#if defined(__APPLE__)
    return fullSync(fd);
#else
    return ::fsync(fd) == 0;
#endif
}

} // namespace pelorin
