#include "UnpackArchive.h"

#include "Descriptor.h"
#include "DiskSync.h"
#include "FeedErrors.h"
#include "StagingFolder.h"

#include <QFile>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelorin::update {

namespace {

using Path = std::vector<std::string>;

constexpr size_t blockSize = 64 * 1024;
// Only what an application bundle needs: no set-id bits, nothing writable by others.
constexpr mode_t keptMode = 0755;

QString shownName(const char* name) {
    return name ? QFile::decodeName(name) : QStringLiteral("?");
}

DomainError refusedEntry(const char* name) {
    return feedError(FeedErrorCode::verification,
                     QStringLiteral("更新ファイルに展開できない項目があります：") +
                         shownName(name));
}

// The names of a path, without empty and "." ones; empty when it leaves its folder or names
// nothing at all.
Path components(const char* path) {
    Path parts;
    std::string part;
    const std::string text = path ? path : "";
    for (size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '/') {
            part += text[at];
            continue;
        }
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    }
    return parts;
}

// A link stays inside the top-level folder that holds it: its target is relative and climbs
// with ".." only at its start, through the real folders above the link (nothing is ever written
// through a link), never above that top-level folder.
bool staysInside(const Path& link, const char* target) {
    if (!target || !*target || target[0] == '/')
        return false;
    size_t climbs = 0;
    bool descending = false;
    std::string part;
    const std::string text = target;
    for (size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '/') {
            part += text[at];
            continue;
        }
        if (part == "..") {
            if (descending)
                return false;
            ++climbs;
        } else if (!part.empty() && part != ".") {
            descending = true;
        }
        part.clear();
    }
    // The link's folder is link.size() - 1 levels deep; the top-level folder is level 1.
    return climbs + 2 <= link.size();
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

class Unpacker {
public:
    Unpacker(archive* reader, int into, const QString& shown, const UnpackLimits& limits)
        : reader_(reader)
        , into_(into)
        , shown_(shown)
        , limits_(limits) {}

    void entry(archive_entry* entry) {
        count(); // every entry, even one that repeats a folder: each costs time to read
        const char* name = archive_entry_pathname(entry);
        const Path path = components(name);
        if (path.empty() || name[0] == '/')
            throw refusedEntry(name);
        const mode_t type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) ||
            (type != AE_IFDIR && type != AE_IFREG && type != AE_IFLNK))
            throw refusedEntry(name);
        const Descriptor parent = openParent(path, name);
        const char* last = path.back().c_str();
        const mode_t mode = archive_entry_perm(entry) & keptMode;
        if (type == AE_IFDIR) {
            makeFolder(parent.get(), path, name, false);
            const Descriptor folder(
                ::openat(parent.get(), last, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder || ::fchmod(folder.get(), mode | S_IRWXU) != 0)
                throw systemError(name);
        } else if (type == AE_IFLNK) {
            if (!staysInside(path, archive_entry_symlink(entry)))
                throw refusedEntry(name);
            if (::symlinkat(archive_entry_symlink(entry), parent.get(), last) != 0)
                throw errno == EEXIST ? refusedEntry(name) : systemError(name);
            created(path);
        } else {
            writeFile(parent.get(), path, mode | S_IRUSR | S_IWUSR, archive_entry_size(entry),
                      name);
        }
    }

    // Puts every folder written on disk; each file already is.
    void finish() {
        for (const Path& folder : folders_) {
            Descriptor fd(::openat(into_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            for (const std::string& part : folder) {
                if (!fd)
                    break;
                fd = Descriptor(::openat(fd.get(), part.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            }
            if (!fd || !syncFolderToDisk(fd.get()))
                throw systemError(nullptr);
        }
        if (!syncFolderToDisk(into_))
            throw systemError(nullptr);
    }

    // Removes everything written, so that a refused archive leaves nothing behind.
    void abandon() {
        for (const std::string& top : tops_)
            removeTree(into_, top.c_str());
    }

private:
    DomainError systemError(const char* name) const {
        return feedError(FeedErrorCode::installation,
                         QStringLiteral("更新ファイルを展開できません：") + shown_ + "（" +
                             (name ? shownName(name) + "：" : QString()) +
                             QString::fromLocal8Bit(std::strerror(errno)) + "）");
    }

    DomainError tooLarge() const {
        return feedError(
            FeedErrorCode::verification,
            QStringLiteral("更新ファイルを展開すると大きすぎるため、展開を中止しました：") +
                shown_);
    }

    // Only what this unpacking made is ever removed again.
    void created(const Path& path) {
        if (path.size() == 1)
            tops_.insert(path.front());
    }

    void count() {
        if (++entries_ > limits_.entries)
            throw tooLarge();
    }

    // The folder that holds the entry, each folder on the way made when missing and entered
    // without following a link; one descriptor at a time, however deep.
    Descriptor openParent(const Path& path, const char* name) {
        Descriptor fd(::openat(into_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (size_t i = 0; fd && i + 1 < path.size(); ++i) {
            const Path above(path.begin(), path.begin() + long(i) + 1);
            makeFolder(fd.get(), above, name, true);
            fd = Descriptor(::openat(fd.get(), path[i].c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!fd && (errno == ELOOP || errno == ENOTDIR))
                throw refusedEntry(name);
        }
        if (!fd)
            throw systemError(name);
        return fd;
    }

    // Makes the folder `path` (its last name in `parent`) unless it is one made before; one
    // the archive does not list itself (`implicit`) counts as an entry of its own.
    void makeFolder(int parent, const Path& path, const char* name, bool implicit) {
        if (::mkdirat(parent, path.back().c_str(), 0700) == 0) {
            created(path);
            if (implicit)
                count();
            folders_.push_back(path);
            return;
        }
        struct stat status {};
        if (errno != EEXIST ||
            ::fstatat(parent, path.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode) || (path.size() == 1 && !tops_.count(path.front())))
            throw refusedEntry(name);
    }

    void writeFile(int parent, const Path& path, mode_t mode, la_int64_t size, const char* name) {
        if (size > limits_.bytes - bytes_)
            throw tooLarge();
        const Descriptor file(::openat(parent, path.back().c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file)
            throw errno == EEXIST ? refusedEntry(name) : systemError(name);
        created(path);
        std::vector<char> buffer(blockSize);
        for (;;) {
            const la_ssize_t read = archive_read_data(reader_, buffer.data(), buffer.size());
            if (read == 0)
                break;
            if (read < 0)
                throw feedError(FeedErrorCode::installation,
                                QStringLiteral("更新ファイルを展開できません：") + shown_ + "（" +
                                    QString::fromLocal8Bit(archive_error_string(reader_)) + "）");
            bytes_ += read;
            if (bytes_ > limits_.bytes)
                throw tooLarge();
            for (la_ssize_t done = 0; done < read;) {
                const ssize_t written =
                    ::write(file.get(), buffer.data() + done, size_t(read - done));
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    throw systemError(name);
                done += written;
            }
        }
        // The whole inode, not just the data: the mode set here must survive a power cut too
        // (fsync, or F_FULLFSYNC on the Mac, as for a folder).
        if (::fchmod(file.get(), mode) != 0 || !syncFolderToDisk(file.get()))
            throw systemError(name);
    }

    archive* reader_;
    int into_;
    const QString& shown_;
    UnpackLimits limits_;
    qint64 bytes_ = 0;
    qint64 entries_ = 0;
    std::set<std::string> tops_;
    std::vector<Path> folders_;
};

} // namespace

void unpackArchive(int archiveFd, const QString& shown, int into, const UnpackLimits& limits) {
    const QString cannotUnpack = QStringLiteral("更新ファイルを展開できません：") + shown;
    const auto failure = [&cannotUnpack](archive* a) {
        const char* reason = archive_error_string(a);
        return feedError(FeedErrorCode::installation,
                         cannotUnpack + "（" +
                             (reason ? QString::fromLocal8Bit(reason)
                                     : QStringLiteral("gzip で圧縮した tar ではありません")) +
                             "）");
    };
    if (::lseek(archiveFd, 0, SEEK_SET) != 0)
        throw feedError(FeedErrorCode::installation, cannotUnpack);
    // Releases are gzip-compressed tar archives, and nothing else is tried.
    const std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    if (!reader || archive_read_support_filter_gzip(reader.get()) != ARCHIVE_OK ||
        archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
        archive_read_open_fd(reader.get(), archiveFd, blockSize) != ARCHIVE_OK)
        throw failure(reader.get());
    Unpacker unpacker(reader.get(), into, shown, limits);
    try {
        archive_entry* entry = nullptr;
        for (;;) {
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF)
                break;
            if (status < ARCHIVE_WARN ||
                archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP)
                throw failure(reader.get());
            unpacker.entry(entry);
        }
        unpacker.finish();
    } catch (...) {
        unpacker.abandon();
        throw;
    }
}

} // namespace pelorin::update
