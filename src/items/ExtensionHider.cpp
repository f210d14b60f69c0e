/*
 * Sets the hidden-extension flag on a saved file and confirms it by reading it back; a location
 * that is not an existing local file with an extension is refused before the flag is touched.
 */
#include "ExtensionHider.h"

#include "Error.h"
#include "FileName.h"

#include <QFileInfo>

namespace pelorin {
namespace {

DomainError cannotConfirmFile() {
    return DomainError(filesDomain, 1, QStringLiteral("保存ファイルを確認できません。"));
}

bool hasExtension(const QString& path) {
    return !pathExtension(QFileInfo(path).fileName()).isEmpty();
}

} // namespace

void hideDownloadedExtension(const QUrl& location, ExtensionFlag& flag) {
    if (!location.isLocalFile())
        throw cannotConfirmFile();
    const QString path = location.toLocalFile();
    if (!QFileInfo::exists(path) || !hasExtension(path))
        throw cannotConfirmFile();

    flag.set(path);
    // Must come between writing and reading, or the check could be answered from a cached value.
    flag.forgetCached(path);
    // No value counts as failure, just as false does.
    if (flag.read(path) != std::optional<bool>(true))
        throw DomainError(filesDomain, 2, QStringLiteral("拡張子を隠す設定を確認できません。"));
}

} // namespace pelorin
