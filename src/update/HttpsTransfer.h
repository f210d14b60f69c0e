#pragma once

#include "Fetch.h"
#include "HttpReply.h"

#include <QTimer>

class QSslSocket;

namespace pelorin::update {

struct FetchTexts;

// One HTTPS GET of our own over a TLS socket, so that every byte the server sends is seen and
// bounded: the head must be complete within its own deadline and its size limit, only a 200
// answer is read, at most `maxRedirects` redirects are followed (HTTPS only), and the body is
// streamed into the caller's device and refused the moment it exceeds its limit. Only body
// bytes count as progress against the inactivity limit. Answers once, then deletes itself.
class HttpsTransfer final : public QObject {
public:
    static constexpr int maxRedirects = 2;

    struct Timing {
        Fetcher::Milliseconds inactivity;
        Fetcher::Milliseconds head;
        Fetcher::Milliseconds overall;
    };

    HttpsTransfer(const QUrl& url, Subject subject, qint64 maxBytes, Timing timing,
                  const QList<QSslCertificate>& authorities, QIODevice& out, Fetcher::Done done,
                  Fetcher::Failed failed, QObject* parent);

private:
    void connectTo(const QUrl& url);
    void sendRequest();
    void readSome();
    void headRead();
    void redirect();
    bool take(QByteArrayView body);
    void closed();
    void fail(const QString& text);
    void end();

    const FetchTexts& texts_;
    const qint64 maxBytes_;
    const Fetcher::Milliseconds inactivity_;
    const Fetcher::Milliseconds headDeadline_;
    const QList<QSslCertificate> authorities_;
    QIODevice& out_;
    Fetcher::Done done_;
    Fetcher::Failed failed_;
    QUrl url_;
    QSslSocket* socket_ = nullptr;
    HttpReply reply_;
    QTimer head_;
    QTimer quiet_;
    QTimer overall_;
    int redirects_ = 0;
    qint64 received_ = 0;
    bool headSeen_ = false;
    bool over_ = false;
};

} // namespace pelorin::update
