#include "Installer.h"

#include "FeedErrors.h"
#include "InstallError.h"
#include "RandomName.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pelorin::update {

namespace {

// The mode of a program whose own mode cannot be read.
constexpr mode_t defaultMode = 0755;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// A bundle started from a disk image, or moved by the system's App Translocation to a
// read-only copy of itself, cannot be replaced: told before anything is downloaded.
void requireReplaceable(const QString& folder) {
    struct statvfs volume {};
    const bool readOnly =
        ::statvfs(encoded(folder).constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
    if (readOnly || (folder + u'/').contains(QStringLiteral("/AppTranslocation/")))
        throw feedError(FeedErrorCode::installation, Installer::readOnlyPlace());
}

} // namespace

QString Installer::readOnlyPlace() {
    return QStringLiteral("Pelorin は読み取り専用の場所から起動されているため、更新できません。"
                          "Pelorin を「アプリケーション」フォルダに移動してから、"
                          "起動し直してください。");
}

StagingFile Installer::createStaging() {
    const QFileInfo program(program_);
    if (kind_ == Kind::Bundle)
        requireReplaceable(program.absolutePath());
    if (!folder_)
        folder_ = std::make_unique<ProgramFolder>(
            program.absolutePath(), kind_ == Kind::Bundle ? administrators_ : std::nullopt);
    if (kind_ == Kind::Bundle)
        return createInPrivateFolder();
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
    StagingFile staged{name, path, std::make_unique<QFile>(), nullptr};
    if (!staged.file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        discard(staged);
        throw feedError(FeedErrorCode::installation,
                        QStringLiteral("更新ファイルを保存できません：") + path);
    }
    return staged;
}

// The archive goes into a new folder that only this user can enter, so that no member of the
// bundle folder's group can reach it or what is unpacked from it.
StagingFile Installer::createInPrivateFolder() {
    auto folder = std::make_shared<StagingFolder>(folder_->descriptor(), folder_->path(),
                                                  QFileInfo(program_).fileName());
    const QString path = folder->path() + u'/' + stagedArchiveName;
    const int fd = ::openat(folder->fd(), encoded(stagedArchiveName).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw installError(QStringLiteral("更新ファイルを保存できません：") + path);
    StagingFile staged{stagedArchiveName, path, std::make_unique<QFile>(), std::move(folder)};
    if (!staged.file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw feedError(FeedErrorCode::installation,
                        QStringLiteral("更新ファイルを保存できません：") + path);
    }
    return staged;
}

void Installer::removeStale() {
    // Resolved for this sweep only: the folder a download stages in is checked when it starts.
    try {
        const ProgramFolder folder(QFileInfo(program_).absolutePath(),
                                   kind_ == Kind::Bundle ? administrators_ : std::nullopt);
        removeStaleStaging(folder.descriptor(), QFileInfo(program_).fileName());
    } catch (const DomainError&) {
        // An unsafe folder is reported when an update is staged there.
    }
}

void Installer::discard(StagingFile& staged) const {
    staged.file.reset();
    if (staged.folder) {
        staged.folder.reset(); // removes the folder with everything in it
        return;
    }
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
