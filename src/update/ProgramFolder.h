#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

namespace pelorin::update {

// The folder that holds the installed program, resolved once and held open, so that every
// later step works in that very folder whatever happens to the names leading to it. Resolving
// refuses a folder that another user could change under us: one writable by others without
// the sticky bit, one owned by another user, or one reached through a folder or a symbolic link
// that another user could rename or re-point.
//
// With `administrators` given (an application bundle's folder), a folder owned by the
// administrator and writable besides only by that group is accepted too, as /Applications is
// on a Mac (root:admin, 0775): its members can already administer the whole machine.
class ProgramFolder {
public:
    // Resolves the folder at `path` (absolute); throws a DomainError when it cannot be opened
    // or is not safe.
    explicit ProgramFolder(const QString& path, std::optional<gid_t> administrators = {});
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // An open descriptor of the folder, for the *at() calls.
    int descriptor() const { return fd_; }
    // Its path with every link resolved, for messages.
    const QString& path() const { return path_; }

private:
    int fd_ = -1;
    QString path_;
};

} // namespace pelorin::update
