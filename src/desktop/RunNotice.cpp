/*
 * Composes the closing notice by how the run ended; the saved count opens the body in each case.
 * `left` matters only for a run that is done, `message` only for one that stopped.
 */
#include "RunNotice.h"

namespace pelorin::desktop {

RunNotice RunNotice::after(QueueModel::RunEnd end, const QString& message, int saved, int resumes,
                           int left) {
    using End = QueueModel::RunEnd;
    QString count = QStringLiteral("この実行で%1件を保存しました。").arg(saved);
    if (resumes > 0)
        count += QStringLiteral("途中で%1回、自動で再開しました。").arg(resumes);
    if (end == End::done && left == 0)
        return {QStringLiteral("ダウンロードが完了しました"), count};
    // With 3 saved, 1 resume and 2 left, the title carries the 2, and the body has both count
    // sentences, then the remaining 2 on a new line.
    if (end == End::done)
        return {QStringLiteral("ダウンロードを終えました（未完了%1件）").arg(left),
                count + QLatin1Char('\n') +
                    QStringLiteral("未完了の項目が%1件残っています。Sportscodeで確認してください。")
                        .arg(left)};
    const QString title = end == End::stoppedAfterCurrent || end == End::stoppedByUser
                              ? QStringLiteral("ダウンロードを停止しました")
                              : QStringLiteral("ダウンロードが止まりました（要確認）");
    return {title, count + QLatin1Char('\n') + message};
}

} // namespace pelorin::desktop
