#include "RunNotice.h"

#include "QueueTexts.h"

namespace pelorin::desktop {

RunNotice RunNotice::after(const QString& message, int saved) {
    const QString count = QStringLiteral("この実行で%1件を保存しました。").arg(saved);
    if (message == texts::allFinished)
        return {QStringLiteral("ダウンロードが完了しました"), count};
    QString title = QStringLiteral("ダウンロードを停止しました");
    if (message != texts::stoppedAfterCurrent && !message.startsWith(texts::userStop))
        title = QStringLiteral("ダウンロードが止まりました（要確認）");
    return {title, count + QLatin1Char('\n') + message};
}

} // namespace pelorin::desktop
