#include "Fetch.h"

#include "FetchTexts.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::update {

namespace {

constexpr qint64 chunkSize = 64 * 1024;

DomainError fetchError(const QString& text) {
    return feedError(FeedErrorCode::fetch, text);
}

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One HTTPS request: streams the body into `out`, enforces the limits and answers once.
class Transfer final : public QObject {
public:
    Transfer(QNetworkReply* reply, Subject subject, Fetcher::Limits limits,
             Fetcher::Milliseconds inactivity, QIODevice& out, Fetcher::Done done,
             Fetcher::Failed failed, QObject* parent)
        : QObject(parent)
        , reply_(reply)
        , texts_(fetchTexts(subject))
        , maxBytes_(limits.maxBytes)
        , out_(out)
        , done_(std::move(done))
        , failed_(std::move(failed)) {
        reply_->setReadBufferSize(chunkSize);
        quiet_.setSingleShot(true);
        quiet_.start(inactivity);
        overall_.setSingleShot(true);
        overall_.start(limits.timeLimit);
        connect(&quiet_, &QTimer::timeout, this, [this] { fail(texts_.stalled); });
        connect(&overall_, &QTimer::timeout, this, [this] { fail(texts_.tooSlow); });
        const auto active = [this] { quiet_.start(); };
        connect(reply_, &QNetworkReply::metaDataChanged, this, active);
        connect(reply_, &QNetworkReply::encrypted, this, active);
        connect(reply_, &QNetworkReply::readyRead, this, [this, active] {
            active();
            drain();
        });
        connect(reply_, &QNetworkReply::redirected, this, &Transfer::redirected);
        connect(reply_, &QNetworkReply::finished, this, &Transfer::finished);
    }

private:
    void drain() {
        std::array<char, chunkSize> chunk;
        while (!over_ && reply_->bytesAvailable() > 0) {
            const qint64 n = reply_->read(chunk.data(), chunk.size());
            if (n <= 0)
                break;
            received_ += n;
            if (received_ > maxBytes_)
                return fail(texts_.tooLarge);
            if (out_.write(chunk.data(), n) != n)
                return fail(texts_.cannotSave + out_.errorString());
        }
    }

    // Only HTTPS may follow HTTPS.
    void redirected(const QUrl& target) {
        if (target.scheme() == QLatin1String("https") && !target.host().isEmpty())
            emit reply_->redirectAllowed();
        else
            fail(texts_.notAllowed + target.toDisplayString());
    }

    void finished() {
        drain();
        if (over_)
            return;
        if (reply_->error() != QNetworkReply::NoError)
            return fail(texts_.cannotFetch + reply_->errorString());
        end();
        done_();
    }

    void fail(const QString& text) {
        if (over_)
            return;
        end();
        failed_(fetchError(text));
    }

    // Stops everything before the answer, so that nothing arrives after it.
    void end() {
        over_ = true;
        quiet_.stop();
        overall_.stop();
        reply_->disconnect(this);
        if (reply_->isRunning())
            reply_->abort();
        reply_->deleteLater();
        deleteLater();
    }

    QNetworkReply* reply_;
    const FetchTexts& texts_;
    qint64 maxBytes_;
    QIODevice& out_;
    Fetcher::Done done_;
    Fetcher::Failed failed_;
    QTimer quiet_;
    QTimer overall_;
    qint64 received_ = 0;
    bool over_ = false;
};

} // namespace

Fetcher::Fetcher(Milliseconds inactivity, QList<QSslCertificate> authorities, QObject* parent)
    : QObject(parent)
    , inactivity_(inactivity)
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
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    if (!authorities_.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(authorities_);
        request.setSslConfiguration(tls);
    }
    new Transfer(network()->get(request), subject, limits, inactivity_, out, std::move(done),
                 std::move(failed), this);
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
    std::array<char, chunkSize> chunk;
    for (qint64 total = 0; !error;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno != EINTR)
                error = texts.cannotRead + path + "（" + systemReason() + "）";
            continue;
        }
        total += n;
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

QNetworkAccessManager* Fetcher::network() {
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    return network_;
}

} // namespace pelorin::update
