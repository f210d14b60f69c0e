/*
 * Tracks spent tries and the time of the next one. Nothing fires by itself: the caller polls due()
 * and reports back through failed() or resumed(), each of which spends a try.
 */
#include "AutoResume.h"

#include "QueueTexts.h"

#include <cmath>
#include <utility>

namespace pelorin {
namespace {

TimePoint after(TimePoint now, double seconds) {
    return now +
           std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

bool AutoResume::stopped(const QString& reason, TimePoint now) {
    reason_ = reason;
    soon_ = false;
    if (used_ >= tries) {
        due_.reset();
        return false;
    }
    // With no try spent the wait is 15 seconds, then 60, then 240; the test above keeps the index
    // inside the table.
    due_ = after(now, spacing[std::size_t(used_)]);
    return true;
}

bool AutoResume::failed(TimePoint now) {
    ++used_;
    return stopped(reason_, now);
}

bool AutoResume::soon(TimePoint now) {
    // Sets the flag and tests its old value in one step; stopped() clears it for the next try.
    if (std::exchange(soon_, true))
        return false;
    due_ = after(now, 2);
    return true;
}

void AutoResume::resumed() {
    ++used_;
    ++resumes_;
    due_.reset();
}

QString AutoResume::notice(TimePoint now, bool asking) const {
    if (!due_)
        return {};
    if (asking)
        return texts::resumeAsking.arg(tryNumber()).arg(tries);
    // Rounds up, so 39.2 seconds left shows as 40, and an overdue try shows 0.
    const double left = std::max(0.0, std::ceil(secondsBetween(now, *due_)));
    return texts::resumeWaiting.arg(tryNumber()).arg(tries).arg(qint64(left));
}

} // namespace pelorin
