#include "ProgramFolder.h"

#include "FeedErrors.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelorin::update {

namespace {

// As many links as the system itself follows in one path.
constexpr int maxLinks = 40;

const QString cannotPrepare = QStringLiteral("更新ファイルの保存場所を用意できません：");

DomainError systemError(const QString& path) {
    return feedError(FeedErrorCode::installation, cannotPrepare + path + "（" +
                                                      QString::fromLocal8Bit(std::strerror(errno)) +
                                                      "）");
}

DomainError unsafe(const QString& path) {
    return feedError(
        FeedErrorCode::installation,
        QStringLiteral("他のユーザーが変更できる場所のため、更新ファイルを保存しません：") + path);
}

bool trustedOwner(const struct stat& status) {
    return status.st_uid == ::geteuid() || status.st_uid == 0;
}

// Only we (or the administrator) can rename, remove or replace what is in this folder.
bool safeFolder(const struct stat& status) {
    const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return S_ISDIR(status.st_mode) && trustedOwner(status) &&
           (!othersWrite || (status.st_mode & S_ISVTX) != 0);
}

QStringList components(const QString& path) {
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts;
}

QString joined(const QStringList& parts) {
    return u'/' + parts.join(u'/');
}

// The folders on the way, each open; the last one is where the walk stands.
class Walk {
public:
    Walk() { enterRoot(); }
    ~Walk() { clear(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    void enterRoot() {
        clear();
        open(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), QString());
    }
    void up() {
        if (fds_.size() > 1) {
            ::close(fds_.back());
            fds_.pop_back();
            names_.removeLast();
        }
    }
    void open(int fd, const QString& name) {
        if (fd < 0)
            throw systemError(name.isEmpty() ? QStringLiteral("/")
                                             : joined(names_ + QStringList{name}));
        fds_.push_back(fd);
        if (!name.isEmpty())
            names_ << name;
    }
    int here() const { return fds_.back(); }
    QString path() const { return joined(names_); }
    QString pathOf(const QString& name) const { return joined(names_ + QStringList{name}); }
    // Hands the current folder's descriptor over.
    int release() {
        const int fd = fds_.back();
        fds_.pop_back();
        return fd;
    }

private:
    void clear() {
        for (int fd : fds_)
            ::close(fd);
        fds_.clear();
        names_.clear();
    }

    std::vector<int> fds_;
    QStringList names_;
};

void requireSafe(int fd, const QString& path) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw systemError(path);
    if (!safeFolder(status))
        throw unsafe(path);
}

QString linkTarget(int folder, const QByteArray& name, const QString& path) {
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlinkat(folder, name.constData(), target.data(), target.size());
    if (n < 0 || n >= target.size())
        throw systemError(path);
    target.truncate(n);
    return QFile::decodeName(target);
}

} // namespace

// Walks the path one name at a time, each looked up in a folder held open and found safe, so
// that nothing can be swapped between a check and its use.
ProgramFolder::ProgramFolder(const QString& path) {
    Walk walk;
    QStringList pending = components(path);
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("..")) {
            walk.up();
            continue;
        }
        requireSafe(walk.here(), walk.path());
        const QByteArray encoded = QFile::encodeName(name);
        struct stat status {};
        if (::fstatat(walk.here(), encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            throw systemError(walk.pathOf(name));
        if (!S_ISLNK(status.st_mode)) {
            walk.open(::openat(walk.here(), encoded.constData(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                      name);
            continue;
        }
        // A link in a safe folder can be re-pointed only by its owner.
        if (!trustedOwner(status))
            throw unsafe(walk.pathOf(name));
        if (++links > maxLinks) {
            errno = ELOOP;
            throw systemError(path);
        }
        const QString target = linkTarget(walk.here(), encoded, walk.pathOf(name));
        if (target.startsWith(u'/'))
            walk.enterRoot();
        pending = components(target) + pending;
    }
    requireSafe(walk.here(), walk.path());
    path_ = walk.path();
    fd_ = walk.release();
}

ProgramFolder::~ProgramFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace pelorin::update
