/*
 * Screens an address, then either copies a local file before returning or starts an HTTPS transfer
 * that answers later from the event loop.
 */
#include "Fetch.h"

#include "FetchCommon.h"
#include "FetchTexts.h"
#include "HttpsTransfer.h"
#include "LocalCopy.h"

#include <QDir>

namespace pelorin::update {

Fetcher::Fetcher(Milliseconds inactivity, Milliseconds headDeadline,
                 QList<QSslCertificate> authorities, QObject* parent)
    : QObject(parent)
    , inactivity_(inactivity)
    , headDeadline_(headDeadline)
    , authorities_(std::move(authorities)) {}

bool Fetcher::allowed(const QUrl& url) {
    if (!url.isValid())
        return false;
    if (url.isLocalFile())
        return QDir::isAbsolutePath(url.toLocalFile()); // never relative to where we started
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void Fetcher::fetch(const QUrl& url, Subject subject, Limits limits, QIODevice& out, Done done,
                    Failed failed) {
    const FetchTexts& texts = fetchTexts(subject);
    if (!allowed(url))
        return failed(fetchError(texts.notAllowed + url.toDisplayString()));
    if (url.isLocalFile()) {
        try {
            copyLocalFile(url.toLocalFile(), subject, limits.maxBytes, out);
        } catch (const DomainError& error) {
            return failed(error);
        }
        // Outside the try block, so a DomainError thrown by the callback itself cannot run failed
        // as well.
        return done();
    }
    // Parented to this fetcher, so no pointer is kept here and destroying the fetcher ends a
    // running transfer.
    new HttpsTransfer(url, subject, limits.maxBytes, {inactivity_, headDeadline_, limits.timeLimit},
                      authorities_, out, std::move(done), std::move(failed), this);
}

} // namespace pelorin::update
