#include "BundleInstaller.h"

#include "ExchangeEntries.h"
#include "FeedErrors.h"
#include "InstallError.h"
#include "ProgramFolder.h"
#include "StagingFolder.h"
#include "UnpackArchive.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace pelorin::update {

namespace {

bool isFolder(int parent, const QByteArray& name) {
    struct stat status {};
    return ::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

// The one bundle the archive holds, a real folder whose name ends in ".app".
QByteArray unpackedBundle(const StagingFolder& staging) {
    QStringList entries = staging.entries();
    entries.removeAll(stagedArchiveName);
    if (entries.size() != 1 || !entries.front().endsWith(QStringLiteral(".app")) ||
        !isFolder(staging.fd(), QFile::encodeName(entries.front())))
        throw feedError(FeedErrorCode::verification,
                        QStringLiteral("更新ファイルにアプリケーションがありません。"));
    return QFile::encodeName(entries.front());
}

} // namespace

BundleInstaller::BundleInstaller(QString bundle, std::shared_ptr<const CodeCheck> check)
    : BundleInstaller(std::move(bundle), std::move(check), exchangeEntries) {}

BundleInstaller::BundleInstaller(QString bundle, std::shared_ptr<const CodeCheck> check,
                                 Exchange exchange, std::optional<gid_t> administrators)
    : bundle_(QFileInfo(bundle).absoluteFilePath())
    , administrators_(administrators)
    , check_(std::move(check))
    , exchange_(std::move(exchange)) {}

void BundleInstaller::replace(int archive, const QString& shown) const {
    const QFileInfo installed(bundle_);
    const ProgramFolder parent(installed.absolutePath(), administrators_);
    StagingFolder staging(parent.descriptor(), parent.path(), installed.fileName());
    replace(parent.descriptor(), staging, archive, shown);
    staging.remove();
}

void BundleInstaller::replace(int parent, const StagingFolder& staging, int archive,
                              const QString& shown) const {
    const QFileInfo installed(bundle_);
    const QString cannotApply = QStringLiteral("更新を適用できません：") + bundle_;
    const QByteArray name = QFile::encodeName(installed.fileName());
    if (!isFolder(parent, name))
        throw feedError(FeedErrorCode::installation, cannotApply);

    staging.verify();
    // Every file and folder of the new bundle is on disk before the exchange (see
    // unpackArchive): after a power cut, the bundle in place is whole, old or new.
    unpackArchive(archive, shown, staging.fd(), limits_);
    staging.verify();
    const QByteArray unpacked = unpackedBundle(staging);
    if (!check_)
        throw feedError(FeedErrorCode::verification, codeCheckFailure() + bundle_);
    check_->check(staging.path() + "/" + QFile::decodeName(unpacked));
    staging.verify();

    if (exchange_(staging.fd(), unpacked.constData(), parent, name.constData()) != 0)
        throw installError(cannotApply, errno);
    // The new bundle is in place and the old one in the staging folder. Only once both
    // folders' entries are on disk is the old one gone for good; otherwise it goes back.
    if (::fsync(parent) != 0 || ::fsync(staging.fd()) != 0) {
        const int error = errno;
        exchange_(parent, name.constData(), staging.fd(), unpacked.constData());
        throw installError(cannotApply, error);
    }
}

} // namespace pelorin::update
