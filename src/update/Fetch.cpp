/*
 * Fetches a body into the caller's device by one of two routes, once the address has passed
 * `allowed`. A local path is read to its end inside the call, so its callback runs before `fetch`
 * returns; an HTTPS address goes to an HttpsTransfer, which answers from the event loop. Both
 * routes take their wording from the subject's texts, but the time limits reach the HTTPS route
 * only.
 */
#include "Fetch.h"

#include "FetchCommon.h"
#include "FetchTexts.h"
#include "HttpsTransfer.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::update {

namespace {

// Takes errno as it stands, so no other system call may come between the failure and this one.
QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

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
    if (url.isLocalFile())
        return readLocal(url.toLocalFile(), subject, limits.maxBytes, out, done, failed);
    // Held by no variable: the transfer deletes itself after answering, and as a child of this
    // fetcher it is destroyed without answering if the fetcher goes first.
    new HttpsTransfer(url, subject, limits.maxBytes, {inactivity_, headDeadline_, limits.timeLimit},
                      authorities_, out, std::move(done), std::move(failed), this);
}

// Opened without blocking and checked before a byte is read: a pipe or a device is refused.
void Fetcher::readLocal(const QString& path, Subject subject, qint64 maxBytes, QIODevice& out,
                        const Done& done, const Failed& failed) {
    const FetchTexts& texts = fetchTexts(subject);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(fetchError(texts.cannotRead + path + "（" + systemReason() + "）"));
    struct stat status {};
    std::optional<QString> error;
    if (fstat(fd, &status) != 0)
        error = texts.cannotRead + path + "（" + systemReason() + "）";
    else if (!S_ISREG(status.st_mode))
        error = texts.notRegular + path;
    std::array<char, fetchChunkSize> chunk;
    for (qint64 total = 0; !error;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n == 0)
            break;
        // An interrupted read leaves `error` empty, so the loop simply tries again; any other
        // failure ends it.
        if (n < 0) {
            if (errno != EINTR)
                error = texts.cannotRead + path + "（" + systemReason() + "）";
            continue;
        }
        total += n;
        // Exactly `maxBytes` passes. One byte more is refused before its chunk is written, though
        // earlier chunks are already in `out`.
        if (total > maxBytes)
            error = texts.tooLarge;
        else if (out.write(chunk.data(), n) != n)
            error = texts.cannotSave + out.errorString();
    }
    ::close(fd);
    if (error)
        return failed(fetchError(*error));
    done();
}

} // namespace pelorin::update
