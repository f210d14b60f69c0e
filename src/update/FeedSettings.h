#pragma once

#include "Clock.h"
#include "UpdateFile.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <functional>

namespace pelorin::update {

// Everything the feed updater needs to know about where it runs. The program takes these
// from its build; tests fill them in with their own feed, key, folders, clock and limits.
struct FeedSettings {
    using Milliseconds = std::chrono::milliseconds;

    QString feed;      // address of the feed: https: or file:; its signature is at feed + ".sig"
    QString publicKey; // Ed25519 public key, base64; signs the feed and every update file
    QString version;   // the running program's version, dotted numbers
    QString program;   // the installed program file; the update is staged next to it
    QString settingsFile;
    // Starts the installed program anew and ends this one; false when it could not start.
    std::function<bool(const QString& program)> relaunch;
    const Clock* clock = nullptr;
    // Checks a staged file against its entry in the signed feed, on the updater's worker (and
    // once more as the program quits). Tests wrap it to see where and when it runs.
    using FileCheck = std::function<void(int fd, const QString& path, const UpdateItem& item,
                                         const QByteArray& publicKey)>;
    FileCheck verifyFile = verifyUpdateFile;

    // Bounds on every transfer: a feed larger than this is refused, an answer whose head is not
    // complete in `headTimeout` or whose body makes no progress for `inactivityTimeout` is
    // abandoned, and neither the feed nor the file may take longer than its time limit.
    qint64 feedSizeLimit = 1024 * 1024;
    Milliseconds headTimeout = std::chrono::seconds(15);
    Milliseconds inactivityTimeout = std::chrono::seconds(30);
    Milliseconds feedTimeLimit = std::chrono::minutes(2);
    Milliseconds fileTimeLimit = std::chrono::minutes(30);
    // Trusted for HTTPS besides the system's certificate authorities.
    QList<QSslCertificate> certificateAuthorities;

    static FeedSettings fromBuild();
};

} // namespace pelorin::update
