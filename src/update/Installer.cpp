#include "Installer.h"

#include "FeedErrors.h"
#include "InstallError.h"
#include "RandomName.h"
#include "StaleStaging.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::update {

namespace {

// The mode of a program whose own mode cannot be read.
constexpr mode_t defaultMode = 0755;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

StagingFile Installer::createStaging() {
    const QFileInfo program(program_);
    if (!folder_)
        folder_ = std::make_unique<ProgramFolder>(program.absolutePath());
    const auto suffix = randomName();
    if (!suffix)
        throw feedError(FeedErrorCode::installation,
                        QStringLiteral("更新ファイルの保存場所を用意できません。"));
    const QString name = "." + program.fileName() + ".update-" + *suffix;
    const QString path = folder_->path() + "/" + name;
    const int fd = ::openat(folder_->descriptor(), encoded(name).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw installError(QStringLiteral("更新ファイルを保存できません：") + path);
    StagingFile staged{name, path, std::make_unique<QFile>()};
    if (!staged.file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        discard(staged);
        throw feedError(FeedErrorCode::installation,
                        QStringLiteral("更新ファイルを保存できません：") + path);
    }
    return staged;
}

void Installer::removeStale() {
    // Resolved for this sweep only: the folder a download stages in is checked when it starts.
    try {
        const ProgramFolder folder(QFileInfo(program_).absolutePath());
        removeStaleStaging(folder.descriptor(), QFileInfo(program_).fileName());
    } catch (const DomainError&) {
        // An unsafe folder is reported when an update is staged there.
    }
}

void Installer::discard(StagingFile& staged) const {
    staged.file.reset();
    if (folder_)
        ::unlinkat(folder_->descriptor(), encoded(staged.name).constData(), 0);
}

void Installer::replace(StagingFile& staged) const {
    const int folder = folder_->descriptor();
    const QByteArray programName = encoded(QFileInfo(program_).fileName());
    const QByteArray stagedName = encoded(staged.name);
    struct stat installed {};
    const mode_t mode = ::fstatat(folder, programName.constData(), &installed, 0) == 0
                            ? installed.st_mode & 07777
                            : defaultMode;
    const QString cannotApply = QStringLiteral("更新を適用できません：") + program_;
    const int fd = staged.file ? staged.file->handle() : -1;
    struct stat ours {};
    struct stat named {};
    if (fd < 0 || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0 || ::fstat(fd, &ours) != 0)
        throw installError(cannotApply);
    // Only the folder's owner can change its names (it is safe), so the name that holds our
    // file now still holds it at the rename.
    if (::fstatat(folder, stagedName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != ours.st_dev || named.st_ino != ours.st_ino)
        throw feedError(
            FeedErrorCode::installation,
            QStringLiteral("更新ファイルが検証の後で差し替えられたため、更新を適用しません。"));
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (::renameat(folder, stagedName.constData(), folder, programName.constData()) != 0)
        throw installError(cannotApply);
    if (::fsync(folder) != 0)
        throw installError(cannotApply);
}

} // namespace pelorin::update
