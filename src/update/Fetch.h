#pragma once

#include "FeedErrors.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>
#include <functional>

class QIODevice;

namespace pelorin::update {

// Fetches a feed or an update file from a local file or over HTTPS, into a device that the
// caller owns, never holding more than one chunk and one bounded answer head in memory. Plain
// HTTP, every other scheme and any redirect away from HTTPS are refused, since nothing fetched
// that way could be trusted in transit. Only a 200 answer is read. A body is refused the moment
// it exceeds its limit; a transfer whose head is not complete within `headDeadline`, whose
// body makes no progress for `inactivity`, or that lasts longer than its own time limit, is
// abandoned. Local reads take regular files only (copyLocalFile), so that no device or pipe can
// block or flood the caller's thread; they run on that thread, so only a small file, such as a
// feed, is fetched this way on the main thread.
class Fetcher : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Failed = std::function<void(const DomainError&)>;
    using Milliseconds = std::chrono::milliseconds;

    struct Limits {
        qint64 maxBytes;
        Milliseconds timeLimit;
    };

    // `authorities`, when given, are trusted for HTTPS besides the system's own.
    Fetcher(Milliseconds inactivity, Milliseconds headDeadline, QList<QSslCertificate> authorities,
            QObject* parent = nullptr);

    // Whether an address may be fetched at all.
    static bool allowed(const QUrl& url);

    // Writes the body to `out` (open for writing; it must outlive the transfer). Exactly one
    // callback runs: at once for a local file, later from the event loop for HTTPS (never
    // once this object is gone).
    void fetch(const QUrl& url, Subject subject, Limits limits, QIODevice& out, Done done,
               Failed failed);

private:
    Milliseconds inactivity_;
    Milliseconds headDeadline_;
    QList<QSslCertificate> authorities_;
};

} // namespace pelorin::update
