#include "StaleStaging.h"

#include "Descriptor.h"

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace pelorin::update {

namespace {

// A fresh open of the folder rather than a copy of its descriptor, so that reading it moves
// no position that another reader shares.
std::vector<std::string> names(int folder) {
    std::vector<std::string> found;
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return found;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            found.push_back(name);
    }
    ::closedir(dir);
    return found;
}

} // namespace

// Depth first, holding only the folder it stands in: it goes down into the first sub-folder
// it finds and, once a folder is empty, back up through "..", checked to be the folder it
// came from, to remove it there.
bool removeTree(int parent, const char* name) {
    struct stat status {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    struct Level {
        std::string name;
        dev_t device;
        ino_t inode;
    };
    std::vector<Level> levels; // below `parent`; the last is where the walk stands
    Descriptor here(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!here || ::fstat(here.get(), &status) != 0)
        return false;
    levels.push_back({name, status.st_dev, status.st_ino});
    while (!levels.empty()) {
        // A read-only folder must still be emptied.
        ::fchmod(here.get(), 0700);
        std::string down;
        for (const std::string& entry : names(here.get())) {
            if (::fstatat(here.get(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue;
                return false;
            }
            if (S_ISDIR(status.st_mode)) {
                down = entry;
                break;
            }
            if (::unlinkat(here.get(), entry.c_str(), 0) != 0 && errno != ENOENT)
                return false;
        }
        if (!down.empty()) {
            Descriptor inner(::openat(here.get(), down.c_str(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner || ::fstat(inner.get(), &status) != 0)
                return false;
            levels.push_back({down, status.st_dev, status.st_ino});
            here = std::move(inner);
            continue;
        }
        // Empty: remove it from the folder above.
        const Level done = levels.back();
        levels.pop_back();
        if (levels.empty()) {
            here = Descriptor();
            return ::unlinkat(parent, done.name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
        }
        Descriptor up(::openat(here.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!up || ::fstat(up.get(), &status) != 0 || status.st_dev != levels.back().device ||
            status.st_ino != levels.back().inode) {
            errno = EXDEV;
            return false;
        }
        here = std::move(up);
        if (::unlinkat(here.get(), done.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            return false;
    }
    return true;
}

int removeStaleStaging(int folder, const QString& name) {
    const QRegularExpression stale("^" + QRegularExpression::escape("." + name + ".update-") +
                                   "[0-9a-f]{24}$");
    int removed = 0;
    for (const std::string& entry : names(folder)) {
        struct stat status {};
        if (!stale.match(QFile::decodeName(entry.c_str())).hasMatch() ||
            ::fstatat(folder, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            status.st_uid != ::geteuid() || (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)))
            continue;
        removed += removeTree(folder, entry.c_str()) ? 1 : 0;
    }
    return removed;
}

} // namespace pelorin::update
