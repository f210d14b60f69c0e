#include "UnpackArchive.h"

#include "FeedErrors.h"

#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace pelorin::update {

namespace {

// tar has the same path on both systems that read bundles; GNU and BSD tar both take these
// options and recognise the compression themselves.
const QString tarProgram = QStringLiteral("/usr/bin/tar");
constexpr int unpackTimeLimit = 10 * 60 * 1000;

} // namespace

void unpackArchive(const QString& archive, int into) {
    const QString cannotUnpack = QStringLiteral("更新ファイルを展開できません：") + archive;
    QProcess tar;
    // tar starts inside the folder itself, so its path is never looked up again.
    tar.setChildProcessModifier([into] {
        if (::fchdir(into) != 0)
            ::_exit(127);
    });
    tar.setProcessChannelMode(QProcess::MergedChannels);
    tar.start(tarProgram, {QStringLiteral("-x"), QStringLiteral("--no-same-owner"),
                           QStringLiteral("-f"), QFileInfo(archive).absoluteFilePath()});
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
