#include "Installer.h"

#include "FeedErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pelorin::update {

namespace {

constexpr auto executable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOwner |
                            QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

DomainError installError(const QString& what, const QString& detail) {
    return feedError(FeedErrorCode::installation, what + "（" + detail + "）");
}

} // namespace

bool Installer::hasStaged() const {
    return QFileInfo::exists(stagedPath());
}

void Installer::stage(const QByteArray& data) const {
    QSaveFile file(stagedPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw installError(QStringLiteral("更新ファイルを保存できません：") + stagedPath(),
                           file.errorString());
    if (!QFile::setPermissions(stagedPath(), executable))
        throw installError(QStringLiteral("更新ファイルを実行可能にできません：") + stagedPath(),
                           QStringLiteral("permissions"));
}

void Installer::replace() const {
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(stagedPath()).constData(),
                    QFile::encodeName(program_).constData()) != 0)
        throw installError(QStringLiteral("更新を適用できません：") + program_,
                           QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace pelorin::update
