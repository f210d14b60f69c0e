/*
 * Carries out one GET, with its redirects, driven by socket signals and three timers. Once the
 * connection is encrypted the request is sent; arriving bytes then go through the HttpReply, which
 * passes body pieces back to `take`, while `headRead` chooses between body, redirect and refusal.
 * Each outcome goes through `end`, which sets `over_` and drops the socket before the callback
 * runs. Code that continues after a call that may fail must therefore look at `over_` before
 * touching the socket again.
 */
#include "HttpsTransfer.h"

#include "FetchCommon.h"
#include "FetchTexts.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <array>

namespace pelorin::update {

namespace {

// Other 3xx statuses, such as 304, are not followed and are refused like any answer that is not
// 200.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Narrower than Fetcher::allowed, which also accepts local files: a server must not be able to
// point us at one.
bool allowedTarget(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

HttpsTransfer::HttpsTransfer(const QUrl& url, Subject subject, qint64 maxBytes, Timing timing,
                             const QList<QSslCertificate>& authorities, QIODevice& out,
                             Fetcher::Done done, Fetcher::Failed failed, QObject* parent)
    : QObject(parent)
    , texts_(fetchTexts(subject))
    , maxBytes_(maxBytes)
    , inactivity_(timing.inactivity)
    , headDeadline_(timing.head)
    , authorities_(authorities)
    , out_(out)
    , done_(std::move(done))
    , failed_(std::move(failed)) {
    head_.setSingleShot(true);
    quiet_.setSingleShot(true);
    overall_.setSingleShot(true);
    connect(&head_, &QTimer::timeout, this, [this] { fail(texts_.noAnswer); });
    connect(&quiet_, &QTimer::timeout, this, [this] { fail(texts_.stalled); });
    connect(&overall_, &QTimer::timeout, this, [this] { fail(texts_.tooSlow); });
    // Started once and not touched by `connectTo`, so redirects cannot stretch the total time.
    overall_.start(timing.overall);
    connectTo(url);
}

// Each address gets a connection of its own and its own deadline for the head.
void HttpsTransfer::connectTo(const QUrl& url) {
    // Disconnected before the abort, whose signals would otherwise reach `closed` and end the
    // whole transfer. Deletion is deferred because a redirect is handled inside this socket's own
    // readyRead.
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
    }
    url_ = url;
    reply_ = HttpReply();
    headSeen_ = false;
    quiet_.stop();
    head_.start(headDeadline_);
    socket_ = new QSslSocket(this);
    // Qt reads no further ahead than this, so the server's pace is ours.
    socket_->setReadBufferSize(fetchChunkSize);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(authorities_);
    // With this mode a certificate that does not verify fails the handshake, so `encrypted` is not
    // emitted and no request is sent.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket_->setSslConfiguration(tls);
    connect(socket_, &QSslSocket::encrypted, this, &HttpsTransfer::sendRequest);
    connect(socket_, &QSslSocket::readyRead, this, &HttpsTransfer::readSome);
    connect(socket_, &QSslSocket::disconnected, this, &HttpsTransfer::closed);
    connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // We ask for `Connection: close`, so the server hanging up is the usual end of an answer;
        // `closed` decides whether it was whole.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return closed();
        fail(texts_.cannotFetch + socket_->errorString());
    });
    socket_->connectToHostEncrypted(url.host(), quint16(url.port(443)));
}

// Asks for the body as it is stored: no content coding, one answer per connection.
void HttpsTransfer::sendRequest() {
    // Leaves the path and query: `/a?b=1#c` is asked for as `/a?b=1`.
    QByteArray target =
        url_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    // A user name and password in the address are left out of the Host field; an explicit port
    // stays.
    const QByteArray host =
        url_.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
    socket_->write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                   "\r\nUser-Agent: Pelorin\r\nAccept: */*\r\nAccept-Encoding: identity\r\n"
                   "Connection: close\r\n\r\n");
}

void HttpsTransfer::readSome() {
    std::array<char, fetchChunkSize> chunk;
    while (!over_ && socket_->bytesAvailable() > 0) {
        const qint64 n = socket_->read(chunk.data(), chunk.size());
        if (n <= 0)
            break;
        // Remembered to notice a redirect, which puts a new socket in `socket_`. The old one is
        // only deleted later, so the two addresses cannot coincide.
        const QSslSocket* reading = socket_;
        reply_.read(QByteArrayView(chunk.data(), n),
                    [this](QByteArrayView body) { return take(body); });
        if (over_)
            return;
        if (reply_.error())
            return fail(texts_.cannotFetch + *reply_.error());
        // The head and the first body bytes may arrive together, so `take` can already have run by
        // now.
        if (reply_.headComplete() && !headSeen_) {
            headSeen_ = true;
            headRead();
            if (over_ || socket_ != reading)
                return; // refused, or redirected elsewhere
        }
        if (reply_.complete()) {
            end();
            return done_();
        }
    }
}

void HttpsTransfer::headRead() {
    head_.stop();
    const int status = reply_.status();
    if (isRedirect(status))
        return redirect();
    if (status != 200)
        return fail(texts_.cannotFetch +
                    QStringLiteral("サーバーが HTTP %1 を返しました。").arg(status));
    quiet_.start(inactivity_);
}

// Only HTTPS may follow HTTPS, and only so often.
void HttpsTransfer::redirect() {
    const QByteArray location = reply_.field("location");
    if (location.isEmpty())
        return fail(texts_.cannotFetch +
                    QStringLiteral("サーバーが HTTP %1 を返しました。").arg(reply_.status()));
    // A relative location is resolved against the address that sent it, not the first one asked
    // for.
    const QUrl target = url_.resolved(QUrl(QString::fromLatin1(location), QUrl::StrictMode));
    if (!allowedTarget(target))
        return fail(texts_.notAllowed + target.toDisplayString());
    // Counted over the whole transfer: with a limit of 2, the third redirect is refused.
    if (++redirects_ > maxRedirects)
        return fail(texts_.cannotFetch + QStringLiteral("リダイレクトが多すぎます。"));
    connectTo(target);
}

// Body bytes are what the limit counts, and the only progress that keeps the transfer alive.
bool HttpsTransfer::take(QByteArrayView body) {
    received_ += body.size();
    // Checked before writing, so the piece that crosses the limit never reaches the device;
    // exactly `maxBytes_` is accepted.
    if (received_ > maxBytes_) {
        fail(texts_.tooLarge);
        return false;
    }
    if (out_.write(body.data(), body.size()) != body.size()) {
        fail(texts_.cannotSave + out_.errorString());
        return false;
    }
    if (!body.isEmpty())
        quiet_.start(inactivity_);
    return true;
}

void HttpsTransfer::closed() {
    if (over_)
        return;
    // The tail of the body may still be in the socket's buffer, so it is read before the answer is
    // judged. This can itself complete or fail the transfer, hence the second check.
    readSome();
    if (over_)
        return;
    reply_.closed();
    if (!reply_.complete())
        return fail(texts_.cannotFetch + reply_.error().value_or(socket_->errorString()));
    end();
    done_();
}

void HttpsTransfer::fail(const QString& text) {
    // The first outcome wins; later failures are dropped, so the caller hears only once.
    if (over_)
        return;
    end();
    failed_(fetchError(text));
}

// Stops everything before the answer, so that nothing arrives after it.
void HttpsTransfer::end() {
    over_ = true;
    head_.stop();
    quiet_.stop();
    overall_.stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    // Deferred, since `end` runs inside this object's own slots and the callers still use `done_`
    // or `failed_` afterwards.
    deleteLater();
}

} // namespace pelorin::update
