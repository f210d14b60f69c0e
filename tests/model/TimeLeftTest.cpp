#include "TimeLeft.h"

#include "Printers.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace pelorin;

namespace {

constexpr double tick = 1.5;

// A run as the model's ticks see it: each item's progress read every 1.5 s until it is full,
// then three more ticks to press open and find the file.
struct RunDriver {
    TimeLeft left;
    ManualClock clock;
    int items = 0;

    struct Shown {
        double at;
        QString text;
        QString spoken;
        std::optional<double> seconds;
    };
    std::vector<Shown> shown;

    explicit RunDriver(int count)
        : items(count) {}

    double since(TimePoint start) const { return secondsBetween(start, clock.now()); }

    void record(TimePoint start) {
        shown.push_back({since(start), left.text(), left.spoken(), left.seconds()});
    }

    // `fraction` gives the item's progress after that many seconds of its transfer.
    void item(const std::function<double(double)>& fraction, TimePoint start) {
        const TimePoint began = clock.now();
        left.itemBegins(began);
        left.update(items, clock.now());
        record(start);
        for (;;) {
            clock.advance(tick);
            const double f = std::min(1.0, fraction(since(began)));
            left.reading(f, clock.now());
            left.update(items, clock.now());
            record(start);
            if (f >= 1)
                break;
        }
        for (int i = 0; i < 3; ++i) {
            clock.advance(tick);
            left.update(items, clock.now());
            record(start);
        }
        left.itemSaved(clock.now());
        --items;
    }
};

std::function<double(double)> steady(double seconds) {
    return [seconds](double t) { return t / seconds; };
}

// Moves in bursts, as a transfer over a busy network does: nothing for 4.5 s, then a leap.
std::function<double(double)> bursty(double seconds) {
    return [seconds](double t) { return std::floor(t / 6) * 6 / seconds; };
}

TEST(TimeLeft, NothingIsShownBeforeTheFirstEstimateNorAfterAReset) {
    RunDriver run(3);
    run.left.itemBegins(run.clock.now());
    run.left.update(3, run.clock.now());
    EXPECT_EQ(run.left.text(), "") << "no reading yet";
    run.clock.advance(tick);
    run.left.reading(0.01, run.clock.now());
    run.left.update(3, run.clock.now());
    EXPECT_EQ(run.left.text(), "") << "one reading is no rate";
    run.clock.advance(tick);
    run.left.reading(0.02, run.clock.now());
    run.left.update(3, run.clock.now());
    // 1 % per 1.5 s: 147 s for this item, 150 s for each of the two after it.
    EXPECT_EQ(run.left.text(), "残り 3 件・約 8 分");
    EXPECT_EQ(run.left.spoken(), run.left.text()) << "the first estimate is told at once";
    run.left.reset();
    EXPECT_EQ(run.left.text(), "");
    EXPECT_EQ(run.left.spoken(), "");
}

// Three items of 120 s each, moving steadily or in bursts: from the first estimate on it is
// right within a minute or 30 %, the items after the first reckoned by the first one's
// time, overhead included.
TEST(TimeLeft, TransfersAreEstimatedFromTheRateAndTheAverageItem) {
    for (const bool bursts : {false, true}) {
        SCOPED_TRACE(bursts ? "bursts" : "steady");
        RunDriver run(3);
        const TimePoint start = run.clock.now();
        for (int i = 0; i < 3; ++i)
            run.item(bursts ? bursty(120) : steady(120), start);
        const double total = run.shown.back().at;
        for (const auto& s : run.shown) {
            if (!s.seconds)
                continue;
            SCOPED_TRACE(s.at);
            EXPECT_NEAR(*s.seconds, total - s.at, std::max(60.0, 0.3 * (total - s.at)));
        }
        EXPECT_EQ(run.shown.back().text, "残り 1 件・約 1 分");
    }
}

// However the transfers move, and whatever the items' sizes, the figure is never negative and
// never jumps: from one tick to the next it moves (beyond counting down) by at most a tenth of
// itself or of a minute, so the minutes shown move by one at a time, or by a tenth when there
// are many.
TEST(TimeLeft, NeitherNegativeNorJumpingWhateverTheTransfersDo) {
    const struct {
        const char* name;
        std::vector<std::function<double(double)>> items;
    } cases[] = {
        {"steady, unequal sizes", {steady(60), steady(400), steady(30), steady(200)}},
        {"bursts", {bursty(180), bursty(90), bursty(240)}},
        {"a pause mid-item",
         {[](double t) { return t < 60    ? t / 240
                                : t < 150 ? 0.25
                                          : (t - 90) / 240; },
          steady(120)}},
        {"a slow start",
         {[](double t) { return t < 30 ? t / 3000 : (t - 29) / 100; }, steady(100)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDriver run(int(c.items.size()));
        const TimePoint start = run.clock.now();
        for (const auto& item : c.items)
            run.item(item, start);
        const RunDriver::Shown* last = nullptr;
        for (const auto& s : run.shown) {
            if (!s.seconds)
                continue;
            SCOPED_TRACE(s.at);
            EXPECT_GE(*s.seconds, 0);
            const int minutes = s.text.section(u'約', 1).section(u' ', 1, 1).toInt();
            EXPECT_GE(minutes, 1) << s.text.toStdString();
            if (last) {
                const double counted = std::max(0.0, *last->seconds - (s.at - last->at));
                EXPECT_LE(std::abs(*s.seconds - counted), 0.1 * std::max(counted, 60.0) + 1e-6);
                const int before = last->text.section(u'約', 1).section(u' ', 1, 1).toInt();
                EXPECT_LE(std::abs(minutes - before), std::max(1, before / 10 + 1))
                    << last->text.toStdString() << " → " << s.text.toStdString();
            }
            last = &s;
        }
    }
}

// Told to assistive technologies when it first shows, then at most once a minute, and only
// when it has changed; the line itself follows every tick.
TEST(TimeLeft, AssistiveTechnologiesHearItAtMostOnceAMinute) {
    RunDriver run(4);
    const TimePoint start = run.clock.now();
    for (const auto& item : {steady(200), bursty(150), steady(90), steady(300)})
        run.item(item, start);
    std::vector<double> toldAt;
    int textChanges = 0;
    QString spoken, text;
    for (const auto& s : run.shown) {
        if (s.spoken != spoken)
            toldAt.push_back(s.at);
        textChanges += s.text != text;
        spoken = s.spoken;
        text = s.text;
        if (!s.text.isEmpty() && toldAt.size() == 1 && toldAt[0] == s.at) {
            EXPECT_EQ(s.spoken, s.text) << "the first estimate is told at once";
        }
    }
    ASSERT_GE(toldAt.size(), 3u);
    for (std::size_t i = 1; i < toldAt.size(); ++i)
        EXPECT_GE(toldAt[i] - toldAt[i - 1], 60 - 1e-9) << i;
    EXPECT_GT(textChanges, int(toldAt.size())) << "the line changes more often than it is told";
}

} // namespace
