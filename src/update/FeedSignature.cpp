/*
 * Splits the signature file into its expiry line and the signature after it, then has that
 * signature checked over the line, a newline and the feed. The expiry is parsed and compared with
 * `now` only after that check, so an unsigned date decides nothing. The expiry that passes is
 * returned to the caller.
 */
#include "FeedSignature.h"

#include "FeedErrors.h"
#include "Signature.h"

#include <QDateTime>
#include <QRegularExpression>

namespace pelorin::update {

namespace {

DomainError badSignature() {
    return feedError(FeedErrorCode::verification,
                     QStringLiteral("更新情報の署名が正しくありません。"));
}

// The expiry line without its newline, or empty when the file does not start with one.
QByteArrayView expiryLine(QByteArrayView file) {
    static const QRegularExpression form(
        QStringLiteral("^expires \\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    const qsizetype end = file.indexOf('\n');
    if (end < 0)
        return {};
    const QByteArrayView line = file.first(end);
    return form.match(QString::fromLatin1(line)).hasMatch() ? line : QByteArrayView();
}

QDateTime expiryOf(QByteArrayView line) {
    // Skips the 8 characters of "expires ", leaving for example 2027-01-15T09:30:00Z, read as UTC.
    return QDateTime::fromString(QString::fromLatin1(line.sliced(8)), Qt::ISODate);
}

} // namespace

TimePoint verifyFeed(QByteArrayView feed, QByteArrayView signatureFile, const QByteArray& publicKey,
                     TimePoint now) {
    const QByteArrayView line = expiryLine(signatureFile);
    const QString signature = QString::fromLatin1(signatureFile.sliced(line.size()));
    if (line.isEmpty() && !signature.trimmed().isEmpty())
        throw badSignature();
    verifySignature(Subject::Feed, {line, "\n", feed}, signature, publicKey);
    const QDateTime expires = expiryOf(line);
    // The pattern only counts digits, so a signed month 13 gets this far and is refused here.
    if (!expires.isValid())
        throw badSignature();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch());
    // Whole seconds are compared, and an expiry equal to the current second has already passed.
    if (expires.toSecsSinceEpoch() <= seconds.count())
        throw feedError(
            FeedErrorCode::verification,
            QStringLiteral("更新情報の有効期限（%1）が切れているため、使用しません。")
                .arg(expires.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"))));
    return TimePoint(std::chrono::seconds(expires.toSecsSinceEpoch()));
}

} // namespace pelorin::update
