#pragma once

#include "Clock.h"

#include <QSet>
#include <QString>
#include <array>
#include <optional>

namespace pelorin {

// When a run that stopped because Sportscode could not be reached tries to start again: the
// tries, their spacing, the countdown the window shows, and the items the stops interrupted
// (never pressed again). Pure bookkeeping on the model's clock; the model does the asking.
class AutoResume {
public:
    // Seconds from a stop (or a failed try) to the next try.
    static constexpr std::array<double, 3> spacing{15, 60, 240};
    static constexpr int tries = int(spacing.size());

    bool waiting() const { return due_.has_value(); }
    // 1 for the first try after a stop.
    int tryNumber() const { return used_ + 1; }
    // The stop's message, which a run that gives up shows.
    const QString& reason() const { return reason_; }
    int resumes() const { return resumes_; }
    const QSet<QString>& interrupted() const { return interrupted_; }

    // A stop that may pass: waits for the next try; false when the tries are spent.
    bool stopped(const QString& reason, TimePoint now);
    bool due(TimePoint now) const { return due_ && *due_ <= now; }
    // The try under way failed: waits for the next one; false when it was the last.
    bool failed(TimePoint now);
    // Asks again shortly within the same try (a finished sheet was just closed); false when
    // this try has done so already.
    bool soon(TimePoint now);
    // The run started again.
    void resumed();
    // Stops waiting (the user acted, or the run gave up).
    void end() { due_.reset(); }
    // An item was saved: its run is going well, so later stops get their tries afresh.
    void itemSaved() { used_ = 0; }
    void interrupt(const QString& id) { interrupted_.insert(id); }
    // A run the user started: nothing is carried over.
    void reset() { *this = AutoResume(); }

    // The second line under the message while waiting, e.g.
    // 「Sportscodeの応答を待っています。自動で再開します（1/3回目、あと40秒）」.
    QString notice(TimePoint now, bool asking) const;

private:
    std::optional<TimePoint> due_;
    int used_ = 0;
    bool soon_ = false;
    int resumes_ = 0;
    QString reason_;
    QSet<QString> interrupted_;
};

} // namespace pelorin
