#pragma once

#include "Error.h"

namespace pelorin::update {

// The feed updater's own failures; their descriptions are shown to the user as they are.
inline const QString feedErrorDomain = QStringLiteral("Pelorin.UpdateFeed");

enum class FeedErrorCode {
    configuration = 1,
    fetch = 2,
    feedFormat = 3,
    verification = 4,
    installation = 5,
};

// What a failure concerns: the feed (with its signature) or the update file. The user is told
// which, so each has texts of its own.
enum class Subject { Feed, File };

inline DomainError feedError(FeedErrorCode code, const QString& description) {
    return DomainError(feedErrorDomain, int(code), description);
}

} // namespace pelorin::update
