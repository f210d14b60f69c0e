#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace ax {

// Appends to a log that keeps only its most recent entries, at least `keep` and at most twice
// as many: a process that runs for hours keeps a flat footprint, and trimming half at a time
// keeps appending cheap.
template <class Log, class Entry> void appendBounded(Log& log, Entry&& entry, std::size_t keep) {
    const auto size = std::size_t(log.size());
    if (size >= 2 * keep)
        log.erase(log.begin(), std::next(log.begin(), std::ptrdiff_t(size - keep)));
    log.push_back(std::forward<Entry>(entry));
}

} // namespace ax
