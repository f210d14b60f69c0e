#pragma once

#include "FeedErrors.h"

#include <QString>
#include <cerrno>
#include <cstring>

namespace pelorin::update {

// An installation failure: `what`, with the system's reason for `error` (by default the last
// call's) in brackets.
inline DomainError installError(const QString& what, int error = errno) {
    return feedError(FeedErrorCode::installation,
                     what + "（" + QString::fromLocal8Bit(std::strerror(error)) + "）");
}

} // namespace pelorin::update
