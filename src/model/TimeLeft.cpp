/*
 * Turns progress readings and saved items into a smoothed remaining-time line. Each item starts
 * with itemBegins(), which sets the start time that itemSaved() and estimate() measure from;
 * reading() keeps its transfer rate. update() then makes a raw estimate from that rate and the
 * run's average, and show() smooths it into the text.
 */
#include "TimeLeft.h"

#include "QueueTexts.h"

#include <algorithm>
#include <cmath>

namespace pelorin {
namespace {

// A stalled transfer's estimate grows without bound; past this it says nothing more.
constexpr double longestEstimate = 100 * 3600.0;

// The weight a new value gets after `elapsed` seconds, for an average of time constant `tau`.
double weight(double elapsed, double tau) {
    return 1 - std::exp(-elapsed / tau);
}

} // namespace

// Clears spokenAt_ too, so the next run's first line is spoken without waiting out the interval.
void TimeLeft::reset() {
    *this = TimeLeft();
}

void TimeLeft::itemBegins(TimePoint now) {
    itemBegan_ = now;
    firstReadingAt_.reset();
    lastReadingAt_.reset();
    fraction_ = 0;
    rate_.reset();
}

void TimeLeft::reading(double fraction, TimePoint now) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (lastReadingAt_) {
        const double elapsed = secondsBetween(*lastReadingAt_, now);
        if (elapsed <= 0)
            return;
        const double rate = std::max(0.0, fraction - fraction_) / elapsed;
        const double share = elapsed / secondsBetween(*firstReadingAt_, now);
        // With readings of 0, 0 and 0.2 at 0, 10 and 20 seconds, the share is 0.5 against a weight
        // of about 0.28, so the rate goes from 0 to 0.01, the average since the first reading.
        rate_ =
            rate_ ? *rate_ + std::max(weight(elapsed, rateSeconds), share) * (rate - *rate_) : rate;
    } else {
        firstReadingAt_ = now;
    }
    lastReadingAt_ = now;
    fraction_ = fraction;
}

void TimeLeft::itemSaved(TimePoint now) {
    ++saved_;
    savedSeconds_ += std::max(0.0, secondsBetween(itemBegan_, now));
}

std::optional<double> TimeLeft::estimate(int items, TimePoint now) const {
    if (items <= 0)
        return 0.0;
    const double elapsed = std::max(0.0, secondsBetween(itemBegan_, now));
    std::optional<double> current; // what the item under way still needs
    if (rate_ && *rate_ > 0)
        current = (1 - fraction_) / *rate_;
    else if (fraction_ >= 1)
        current = 0.0;
    std::optional<double> average;
    if (saved_ > 0)
        average = savedSeconds_ / saved_;
    else if (current)
        average = elapsed + *current;
    if (!average)
        return std::nullopt;
    // Without a usable rate the item gets what is left of an average item, zero once it has run
    // longer.
    if (!current)
        current = std::max(0.0, *average - elapsed);
    return std::min(longestEstimate, *current + (items - 1) * *average);
}

void TimeLeft::update(int items, TimePoint now) {
    if (const auto raw = estimate(items, now))
        show(*raw, items, now);
}

void TimeLeft::show(double estimate, int items, TimePoint now) {
    if (!shown_) {
        shown_ = estimate;
    } else {
        const double elapsed = std::max(0.0, secondsBetween(shownAt_, now));
        const double counted = std::max(0.0, *shown_ - elapsed);
        const double toward =
            weight(elapsed, estimate < counted ? downSeconds : upSeconds) * (estimate - counted);
        const double limit = elapsed / limitSeconds * std::max(counted, 60.0);
        shown_ = std::max(0.0, counted + std::clamp(toward, -limit, limit));
    }
    shownAt_ = now;
    const int minutes = std::max(1, int(std::ceil(*shown_ / 60)));
    // With 3 shown, 190 seconds still reads 3 although it rounds up to 4; only above 195 does it
    // rise. Zero means no minutes shown yet.
    if (minutes_ == 0 || minutes < minutes_ || *shown_ > minutes_ * 60.0 + riseSeconds)
        minutes_ = minutes;
    text_ = texts::timeLeft.arg(items).arg(minutes_);
    if (spoken_ != text_ && (!spokenAt_ || secondsBetween(*spokenAt_, now) >= spokenEverySeconds)) {
        spoken_ = text_;
        spokenAt_ = now;
    }
}

} // namespace pelorin
