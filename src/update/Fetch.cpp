#include "Fetch.h"

#include "FeedErrors.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace pelorin::update {

bool Fetcher::allowed(const QUrl& url) {
    if (!url.isValid())
        return false;
    if (url.isLocalFile())
        return QDir::isAbsolutePath(url.toLocalFile()); // never relative to where we started
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void Fetcher::fetch(const QUrl& url, Done done, Failed failed) {
    if (!allowed(url)) {
        failed(
            feedError(FeedErrorCode::fetch, QStringLiteral("この場所からは更新を取得しません：") +
                                                url.toDisplayString()));
        return;
    }
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            failed(feedError(FeedErrorCode::fetch, QStringLiteral("更新情報を読み込めません：") +
                                                       file.fileName() + "（" + file.errorString() +
                                                       "）"));
            return;
        }
        done(file.readAll());
        return;
    }
    QNetworkRequest request(url);
    // Never follow a redirect to a less safe scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network()->get(request);
    connect(reply, &QNetworkReply::finished, this,
            [reply, done = std::move(done), failed = std::move(failed)] {
                reply->deleteLater();
                if (reply->error() != QNetworkReply::NoError) {
                    failed(feedError(FeedErrorCode::fetch,
                                     QStringLiteral("更新情報を取得できません：") +
                                         reply->errorString()));
                    return;
                }
                done(reply->readAll());
            });
}

QNetworkAccessManager* Fetcher::network() {
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    return network_;
}

} // namespace pelorin::update
