/*
 * Picks the notice from build settings alone, so one binary gives one fixed answer.
 */
#include "BuildNotice.h"

#include "UpdateBuildSettings.h"

namespace pelorin::update {

QString buildNotice() {
#if defined(__APPLE__)
    // Either setting missing is enough; spaces alone count as missing.
    if (QStringLiteral(PELORIN_UPDATE_FEED).trimmed().isEmpty() ||
        QStringLiteral(PELORIN_UPDATE_PUBLIC_KEY).trimmed().isEmpty())
        return QStringLiteral("この版には更新の設定がありません（配布用ではありません）。");
    return {};
#elif PELORIN_UPDATE_DEVELOPMENT_KEY
    return QStringLiteral("この版は開発用の鍵で更新を確認します（配布用ではありません）。");
#else
    // An undefined macro counts as 0 in #elif and ends up here.
    return {};
#endif
}

} // namespace pelorin::update
