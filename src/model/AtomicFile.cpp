/*
 * Replaces a file in one step by writing a hidden sibling and renaming it over the target, and
 * clears away siblings left by interrupted writes. Both operations build the sibling's name from
 * the same prefix, so the cleanup finds what the writer made. Errors travel in errno up to the
 * point where they become text, so each cleanup call in between saves and restores it.
 */
#include "AtomicFile.h"

#include "DiskSync.h"
#include "SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin {
namespace {

QString temporaryPrefix(const QFileInfo& target) {
    // For a target named list.json this gives ".list.json.tmp-", to which the writer adds six
    // characters.
    return "." + target.fileName() + ".tmp-";
}

bool writeAll(int fd, const QByteArray& data) {
    const char* cursor = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // A write may take fewer bytes than asked: of 10 bytes, if 4 are taken, the next turn
        // offers the remaining 6 from the advanced cursor.
        const ssize_t written = ::write(fd, cursor, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        cursor += written;
        left -= written;
    }
    return true;
}

// Keeps the old file's permissions; a new file is private to the user.
void copyMode(int fd, const QByteArray& target) {
    struct stat old {};
    ::fchmod(fd, ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0600);
}

bool syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = syncFolderToDisk(fd);
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return synced;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    const auto fail = [error] {
        if (error)
            *error = systemErrorText(errno);
        return false;
    };
    const QFileInfo target(path);
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    // The sibling sits in the target's own folder because rename cannot cross file systems.
    // mkstemp replaces the six X characters in this buffer, which then holds the real name.
    QByteArray temporary =
        QFile::encodeName(target.absolutePath() + "/" + temporaryPrefix(target) + "XXXXXX");

    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail();
    copyMode(fd, targetName);
    const bool written = writeAll(fd, data) && syncFileToDisk(fd);
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    // The write's error wins over whatever close left in errno; when only close failed, its own
    // error stands.
    if (!written)
        errno = writeErrno;
    if (!written || !closed || ::rename(temporary.constData(), targetName.constData()) != 0) {
        const int failure = errno;
        ::unlink(temporary.constData());
        errno = failure;
        return fail();
    }
    // The rename is durable only once the folder's entry is on disk.
    return syncFolder(target.absolutePath()) || fail();
}

void removeStaleTemporaries(const QString& path) {
    const QFileInfo target(path);
    QDir folder = target.absoluteDir();
    // The names begin with a dot, so without the Hidden filter they would not be listed.
    const QStringList stale = folder.entryList({temporaryPrefix(target) + "*"},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        folder.remove(name);
}

} // namespace pelorin
