#pragma once

#include "Clock.h"

#include <QString>
#include <functional>

namespace pelorin::update {

// Everything the feed updater needs to know about where it runs. The program takes these
// from its build; tests fill them in with their own feed, key, folders and clock.
struct FeedSettings {
    QString feed;      // address of the feed: https: or file:
    QString publicKey; // Ed25519 public key, base64
    QString version;   // the running program's version, dotted numbers
    QString program;   // the installed program file; the update is staged next to it
    QString settingsFile;
    // Starts the installed program anew and ends this one; false when it could not start.
    std::function<bool(const QString& program)> relaunch;
    const Clock* clock = nullptr;

    static FeedSettings fromBuild();
};

} // namespace pelorin::update
