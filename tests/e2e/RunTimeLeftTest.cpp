#include "RunFixture.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace pelorin;

namespace {

class RunTimeLeft : public RunFixture {
protected:
    QStringList ids;
    struct Told {
        double at;
        QString text;
    };
    std::vector<Told> shown, spoken;
    TimePoint start;

    void SetUp() override {
        RunFixture::SetUp();
        start = clock.now();
        QObject::connect(model.get(), &QueueModel::timeLeftChanged, model.get(), [this] {
            const double at = secondsBetween(start, clock.now());
            if (shown.empty() || shown.back().text != model.get()->timeLeft())
                shown.push_back({at, model.get()->timeLeft()});
            if (spoken.empty() || spoken.back().text != model.get()->timeLeftSpoken())
                spoken.push_back({at, model.get()->timeLeftSpoken()});
        });
    }
};

// Three items whose transfers take 90 s each on the simulator's clock, read every 1.5 s: the line
// appears once the rate is known, counts the items left, tracks the time the run really takes,
// and is gone when the run ends; assistive technologies are told at most once a minute.
TEST_F(RunTimeLeft, EstimatedFromTheTransferRateAndTheSavedItemsOnTheClock) {
    ids = addItems(3, 90);
    load();
    for (const QString& id : ids)
        model->select(id, true);
    model->start();
    EXPECT_EQ(model->timeLeft(), "") << "nothing before a rate is known";
    tickAfter(1.5);
    EXPECT_EQ(model->timeLeft(), "") << "one reading is no rate";
    tickAfter(1.5);
    EXPECT_EQ(model->timeLeft(), u"残り 3 件・約 5 分"_s);

    std::vector<std::pair<double, double>> estimates; // (at, seconds left as shown)
    while (model->running()) {
        tickAfter(1.5);
        const QString text = model.get()->timeLeft();
        if (text.isEmpty())
            continue;
        const double minutes = text.section(u'約', 1).section(u' ', 1, 1).toDouble();
        estimates.emplace_back(secondsBetween(start, clock.now()), minutes * 60);
        if (film(ids[1]).status == status::fetching && model.get()->progress() > 0.5) {
            EXPECT_EQ(text.section(u'・', 0, 0), u"残り 2 件"_s);
        }
    }
    EXPECT_EQ(model->timeLeft(), "");
    EXPECT_EQ(model->timeLeftSpoken(), "");
    const double total = secondsBetween(start, clock.now());
    for (const auto& [at, left] : estimates) {
        SCOPED_TRACE(at);
        // Whole minutes, rounded up: the truth lies within the minute below the figure, or a
        // little more while the estimate settles.
        EXPECT_LE(total - at, left + 30);
        EXPECT_GE(total - at, left - 90);
    }
    ASSERT_GE(spoken.size(), 3u);
    for (std::size_t i = 1; i + 1 < spoken.size(); ++i) // the last is the run's end
        EXPECT_GE(spoken[i].at - spoken[i - 1].at, 60.0) << spoken[i].text.toStdString();
    EXPECT_GT(shown.size(), spoken.size());
}

// Asked to stop after the item under way, the line counts that one item alone.
TEST_F(RunTimeLeft, StopAfterCurrentCountsOneItem) {
    ids = addItems(3, 90);
    load();
    for (const QString& id : ids)
        model->select(id, true);
    model->start();
    tickAfter(1.5);
    tickAfter(1.5);
    EXPECT_EQ(model->timeLeft().section(u'・', 0, 0), u"残り 3 件"_s);
    model->setStopAfterCurrent(true);
    tickAfter(1.5);
    EXPECT_EQ(model->timeLeft().section(u'・', 0, 0), u"残り 1 件"_s);
}

} // namespace
