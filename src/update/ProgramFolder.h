#pragma once

#include <QString>

namespace pelorin::update {

// The folder that holds the installed program, resolved once and held open, so that every
// later step works in that very folder whatever happens to the names leading to it. Resolving
// refuses a folder that another user could change under us: one writable by others without
// the sticky bit, one owned by another user, or one reached through a folder or a symbolic link
// that another user could rename or re-point.
class ProgramFolder {
public:
    // Resolves the folder at `path` (absolute); throws a DomainError when it cannot be opened
    // or is not safe.
    explicit ProgramFolder(const QString& path);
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
