#include "Installer.h"

#include "FeedErrors.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::update {

namespace {

// The mode of a program whose own mode cannot be read.
constexpr mode_t defaultMode = 0755;

DomainError installError(const QString& what) {
    return feedError(FeedErrorCode::installation,
                     what + "（" + QString::fromLocal8Bit(std::strerror(errno)) + "）");
}

QString randomName() {
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Puts the file or folder at `path` on disk; a failure is reported as `what`.
void syncPath(const QString& path, int flags, const QString& what) {
    const int fd = ::open(encoded(path).constData(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        throw installError(what);
    }
    ::close(fd);
}

} // namespace

StagingFile Installer::createStaging() const {
    const QFileInfo program(program_);
    if (sodium_init() < 0)
        throw feedError(FeedErrorCode::installation,
                        QStringLiteral("更新ファイルの保存場所を用意できません。"));
    const QString path =
        program.absolutePath() + "/." + program.fileName() + ".update-" + randomName();
    const int fd = ::open(encoded(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw installError(QStringLiteral("更新ファイルを保存できません：") + path);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        discard(path);
        throw feedError(FeedErrorCode::installation,
                        QStringLiteral("更新ファイルを保存できません：") + path);
    }
    return {path, std::move(file)};
}

void Installer::discard(const QString& staged) {
    ::unlink(encoded(staged).constData());
}

void Installer::replace(const QString& staged) const {
    struct stat installed {};
    const mode_t mode = ::stat(encoded(program_).constData(), &installed) == 0
                            ? installed.st_mode & 07777
                            : defaultMode;
    const QString cannotApply = QStringLiteral("更新を適用できません：") + program_;
    const int fd = ::open(encoded(staged).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw installError(cannotApply);
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        throw installError(cannotApply);
    }
    ::close(fd);
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(encoded(staged).constData(), encoded(program_).constData()) != 0)
        throw installError(cannotApply);
    syncPath(QFileInfo(program_).absolutePath(), O_RDONLY | O_DIRECTORY, cannotApply);
}

} // namespace pelorin::update
