#pragma once

#include "Error.h"

#include <QObject>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace pelorin::update {

// Fetches a feed or an update file: a local file, or over HTTPS. Plain HTTP and every other
// scheme are refused, since nothing fetched that way could be trusted in transit.
class Fetcher : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QByteArray&)>;
    using Failed = std::function<void(const DomainError&)>;

    using QObject::QObject;

    // Whether an address may be fetched at all.
    static bool allowed(const QUrl& url);

    // Exactly one of the callbacks runs: at once for a local file, later (from the event
    // loop, while this object lives) for HTTPS.
    void fetch(const QUrl& url, Done done, Failed failed);

private:
    QNetworkAccessManager* network();

    QNetworkAccessManager* network_ = nullptr;
};

} // namespace pelorin::update
