#include "UnpackArchive.h"

#include "FeedErrors.h"

#include <QProcess>
#include <unistd.h>

namespace pelorin::update {

namespace {

// tar has the same path on both systems that read bundles; GNU and BSD tar both take these
// options and recognise the compression themselves.
const QString tarProgram = QStringLiteral("/usr/bin/tar");
constexpr int unpackTimeLimit = 10 * 60 * 1000;

} // namespace

void unpackArchive(int archive, const QString& shown, int into) {
    const QString cannotUnpack = QStringLiteral("更新ファイルを展開できません：") + shown;
    if (::lseek(archive, 0, SEEK_SET) != 0)
        throw feedError(FeedErrorCode::installation, cannotUnpack);
    QProcess tar;
    // tar reads the archive from the descriptor that was verified, never by its name again,
    // and starts inside the folder itself, so no path is looked up again either. It is named
    // /dev/stdin rather than "-" so that tar may seek in it and recognise the compression.
    tar.setChildProcessModifier([archive, into] {
        if (::dup2(archive, STDIN_FILENO) < 0 || ::fchdir(into) != 0)
            ::_exit(127);
    });
    tar.setProcessChannelMode(QProcess::MergedChannels);
    tar.start(tarProgram, {QStringLiteral("-x"), QStringLiteral("--no-same-owner"),
                           QStringLiteral("-f"), QStringLiteral("/dev/stdin")});
    if (!tar.waitForFinished(unpackTimeLimit)) {
        tar.kill();
        tar.waitForFinished();
        throw feedError(FeedErrorCode::installation, cannotUnpack);
    }
    if (tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        throw feedError(FeedErrorCode::installation,
                        cannotUnpack + "（" +
                            QString::fromLocal8Bit(tar.readAll()).trimmed().section('\n', 0, 0) +
                            "）");
}

} // namespace pelorin::update
