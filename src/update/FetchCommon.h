#pragma once

#include "FeedErrors.h"

#include <QString>

namespace pelorin::update {

// What both the file and the HTTPS fetch read at a time.
constexpr qint64 fetchChunkSize = 64 * 1024;

inline DomainError fetchError(const QString& text) {
    return feedError(FeedErrorCode::fetch, text);
}

} // namespace pelorin::update
