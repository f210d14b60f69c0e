#pragma once

#include "Descriptor.h"

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace pelorin::update {

// The name of a bundle's downloaded archive inside its staging folder.
inline const QString stagedArchiveName = QStringLiteral("archive");

// A new, private folder next to an installed bundle, where an update is unpacked and checked.
// Everything the installer does inside it goes through the folder's own descriptor; its path
// is only handed to tools that need one, and verify() refuses it the moment that path no
// longer names this very folder, a real folder that only this user can change.
class StagingFolder {
public:
    // Creates `.<name>.update-<random>` in the open folder `parent` (at `parentPath`);
    // throws a DomainError when it cannot.
    StagingFolder(int parent, const QString& parentPath, const QString& name);
    // Removes the folder and everything in it unless remove() did, quietly.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const QString& path() const { return path_; }
    int fd() const { return fd_.get(); }
    // Throws a DomainError unless the path still names this folder, not through a symlink,
    // owned by this user and writable by nobody else.
    void verify() const;
    // The names of the entries in the folder.
    QStringList entries() const;
    // Removes the folder and everything in it, through descriptors, so that a symlink put in
    // its place never leads the removal elsewhere; throws a DomainError when anything stays.
    void remove();

private:
    int parent_;
    QString name_;
    QString path_;
    Descriptor fd_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool removed_ = false;
};

// Removes the entry `name` of the open folder `parent` and, when it is a folder, everything
// in it, never following a symlink and holding a few descriptors however deep the tree is.
// A missing entry counts as removed. Returns false, with errno set, when anything stays.
bool removeTree(int parent, const char* name);

// Removes the entries that a crashed update left in the open folder `folder`: those named
// `.<name>.update-<random>` and owned by this user. Returns how many were removed.
int removeStaleStaging(int folder, const QString& name);

} // namespace pelorin::update
