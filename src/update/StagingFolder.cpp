/*
 * Creates a private folder under an unpredictable name, holds it open, and clears it away on
 * destruction. The constructor records the folder's device and inode; verify() and the destructor
 * compare the name against them before relying on it. Contents are reached through the open
 * descriptor, while the folder's own name is looked up in the parent descriptor, which is borrowed
 * and must stay open for the object's lifetime.
 */
#include "StagingFolder.h"

#include "FeedErrors.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <vector>

namespace pelorin::update {

namespace {

DomainError refused(const QString& path) {
    return feedError(FeedErrorCode::installation,
                     QStringLiteral("更新の作業フォルダが正しくありません：") + path);
}

// 12 random bytes become 24 lower-case hexadecimal digits, the length and alphabet that
// removeStaleStaging matches. libsodium must be initialised first.
QString randomSuffix() {
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

// Mode 0700 or 0755 passes; 0775 fails on the group's write bit. A symlink's own status fails the
// folder test.
bool ours(const struct stat& status) {
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::vector<std::string> names(int folder) {
    std::vector<std::string> found;
    // closedir() closes the descriptor it was given, so a duplicate is handed over and the
    // caller's stays open. Both share one read position, hence the rewind before reading.
    const int copy = ::dup(folder);
    if (copy < 0)
        return found;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return found;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            found.push_back(name);
    }
    ::closedir(dir);
    return found;
}

} // namespace

StagingFolder::StagingFolder(int parent, const QString& parentPath, const QString& name)
    : parent_(parent) {
    if (sodium_init() < 0)
        throw refused(parentPath);
    name_ = "." + name + ".update-" + randomSuffix();
    path_ = parentPath + "/" + name_;
    const QByteArray native = QFile::encodeName(name_);
    // mkdirat fails on a name that already exists, so a folder made by someone else is never taken
    // over.
    if (::mkdirat(parent_, native.constData(), 0700) != 0)
        throw feedError(FeedErrorCode::installation,
                        QStringLiteral("更新の作業フォルダを作れません：") + path_ + "（" +
                            QString::fromLocal8Bit(std::strerror(errno)) + "）");
    fd_ = Descriptor(
        ::openat(parent_, native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    // The destructor does not run when a constructor throws, so the new folder has to be removed
    // here.
    if (!fd_ || ::fstat(fd_.get(), &status) != 0 || !ours(status)) {
        ::unlinkat(parent_, native.constData(), AT_REMOVEDIR);
        throw refused(path_);
    }
    device_ = status.st_dev;
    inode_ = status.st_ino;
}

StagingFolder::~StagingFolder() {
    removeContents(fd_.get());
    const QByteArray native = QFile::encodeName(name_);
    struct stat status {};
    // The name is removed only while it still stands for the folder made here; anything else now
    // under it is left alone.
    if (::fstatat(parent_, native.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        status.st_dev == device_ && status.st_ino == inode_)
        ::unlinkat(parent_, native.constData(), AT_REMOVEDIR);
}

void StagingFolder::verify() const {
    struct stat named {};
    struct stat held {};
    const QByteArray native = QFile::encodeName(name_);
    // The name's own status is read without following a link, then both it and the held folder
    // must pass ours(), since permissions may have changed since creation.
    if (::fstatat(parent_, native.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(fd_.get(), &held) != 0 || !ours(named) || !ours(held) || named.st_dev != device_ ||
        named.st_ino != inode_)
        throw refused(path_);
}

QStringList StagingFolder::entries() const {
    QStringList found;
    for (const std::string& name : names(fd_.get()))
        found << QFile::decodeName(name.c_str());
    return found;
}

void removeContents(int folder) {
    if (folder < 0)
        return;
    // Names first, removal after: a folder read while it shrinks may skip entries.
    for (const std::string& name : names(folder)) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A symlink, even one to a folder, is not a folder here, so the link itself is unlinked
        // and its target stays untouched.
        if (S_ISDIR(status.st_mode)) {
            const Descriptor inner(
                ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner) {
                // A read-only folder of the old bundle must still be emptied.
                ::fchmod(inner.get(), 0700);
                removeContents(inner.get());
            }
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

} // namespace pelorin::update
