#pragma once

#include "Clock.h"

#include <QString>
#include <optional>

namespace pelorin {

// The time a run still needs, for the line under the message: 「残り n 件・約 m 分」.
//
// The item under way is estimated from its transfer rate, the rest from the average time of the
// items this run has saved (before the first one, from the projected time of the item under
// way). As download managers do, nothing is taken from a single reading:
//   - the rate is an exponential moving average of the rate between consecutive readings,
//     weighted by the time between them (time constant rateSeconds); over an item's first
//     seconds each reading weighs at least its share of the time seen so far, so the first
//     estimate is the item's average rate and not that of its first, possibly idle, interval;
//   - the figure shown counts down with the clock and moves toward each new estimate by the
//     same kind of average, faster down than up (downSeconds, upSeconds: a transfer that picks
//     up is believed sooner than one that slows), and by at most a tenth of itself (or of a
//     minute) per 1.5 seconds (limitSeconds), so it neither jumps nor goes below zero;
//   - the minutes shown are rounded up, and a minute more is shown only once the figure has
//     passed the next whole minute by riseSeconds, so it does not flicker between two values.
// Assistive technologies are given the line at most once a minute (spoken()).
class TimeLeft {
public:
    static constexpr double rateSeconds = 30;
    static constexpr double downSeconds = 10;
    static constexpr double upSeconds = 30;
    static constexpr double limitSeconds = 15;
    static constexpr double riseSeconds = 15;
    static constexpr double spokenEverySeconds = 60;

    // A run begins or ends: nothing is shown until an estimate can be made.
    void reset();
    void itemBegins(TimePoint now);
    // The item's progress, 0 to 1.
    void reading(double fraction, TimePoint now);
    void itemSaved(TimePoint now);
    // Renews the line for `items` still to save (the one under way included) at `now`.
    void update(int items, TimePoint now);

    // Empty before the first estimate.
    const QString& text() const { return text_; }
    // The text as it was last given to assistive technologies.
    const QString& spoken() const { return spoken_; }
    // The smoothed estimate in seconds, while one is shown.
    std::optional<double> seconds() const { return shown_; }

private:
    std::optional<double> estimate(int items, TimePoint now) const;
    void show(double estimate, int items, TimePoint now);

    // The item under way.
    TimePoint itemBegan_;
    std::optional<TimePoint> firstReadingAt_;
    std::optional<TimePoint> lastReadingAt_;
    double fraction_ = 0;
    std::optional<double> rate_; // fraction per second
    // The items this run has saved.
    int saved_ = 0;
    double savedSeconds_ = 0;
    // What is shown.
    std::optional<double> shown_;
    TimePoint shownAt_;
    int minutes_ = 0;
    QString text_;
    QString spoken_;
    std::optional<TimePoint> spokenAt_;
};

} // namespace pelorin
