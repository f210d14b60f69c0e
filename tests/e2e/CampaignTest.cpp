/*
 * Plays many randomized download runs against the simulated application and checks that each ends
 * in an allowed state. For every seed a run builds a library, loads it, ticks some items, sets a
 * fault, then advances a manual clock and ticks the model until it stops. The list as it was
 * before the start is kept and compared with the final list, the recorded presses and the saved
 * files. The test adds up the outcomes, so that a campaign which hardly finishes or halts anything
 * also fails.
 */
#include "CampaignChecks.h"
#include "CampaignDraws.h"
#include "QueueModel.h"
#include "RunFixture.h"
#include "Sportscode.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

// One randomized run: a random library and ticks, faults set up front and injected at random
// moments, then the invariants that must hold however the run ended.
class RandomRun : private campaign::SeededChoices {
public:
    // The seed feeds the choices of library, ticks, faults, event and clock steps, so a failing
    // run can be played again from its number.
    explicit RandomRun(unsigned seed)
        : SeededChoices(seed) {}

    // What the run came to, for the campaign's summary.
    struct Outcome {
        bool started = false;
        int finished = 0;
        bool halted = false;
    };
    Outcome outcome() const {
        Outcome o;
        o.started = !app_.downloadPresses().empty();
        for (const Film& f : model_->films())
            o.finished += f.status == status::finished;
        // A stop by the user and a stop by a fault both count as halted. A run that reached its
        // end does not, whatever became of its items.
        o.halted = model_->runEnd() == QueueModel::RunEnd::stoppedByUser ||
                   model_->runEnd() == QueueModel::RunEnd::stoppedByFault;
        return o;
    }

    void play() {
        buildLibrary();
        // Without a loaded list or a ticked item there is no run to judge, so play() ends here and
        // the outcome stays at its zeros.
        if (!load() || !campaign::tickSome(model_, *this))
            return;
        setFaults();
        // Taken after the ticking and before start(), because the later checks need the list
        // exactly as the run received it.
        before_ = model_->films();
        model_->start();
        // Not running and no end recorded means that start() was refused, which must leave the
        // list untouched. A run that already ended inside start() has an end recorded and goes on
        // to the invariants.
        if (!model_->running() && model_->runEnd() == QueueModel::RunEnd::none)
            return checkUnchangedByRefusedStart();
        for (int tick = 0; model_->running() && tick < 3000; ++tick) {
            if (tick == eventTick_)
                injectEvent();
            // Short steps are mixed with long jumps, and 1.5 fills three of the seven places. The
            // model sees time only through this clock, so no real waiting is involved.
            clock_.advance(pick({0.2, 1.5, 1.5, 1.5, 4.0, 20.0, 90.0}));
            model_->tick();
        }
        // The loop also ends at 3000 ticks, so a run that hangs is reported here. The assertion
        // returns from play() and the invariants are not checked on an unfinished run.
        ASSERT_FALSE(model_->running()) << "the run never ended";
        checkInvariants();
    }

private:
    void buildLibrary() {
        for (const campaign::DrawnItem& item : campaign::drawLibrary(*this))
            app_.addItem(
                simItem(item.title, item.date, item.kind, item.extension, double(item.seconds)));
    }

    bool load() {
        model_->load();
        return pelorin::waitUntil(QStringLiteral("the load to end"),
                                  [&] { return !model_->loading(); }) &&
               model_->loaded();
    }

    void setFaults() {
        sim::Faults& f = app_.faults();
        // Cases 0 to 10 set one fault each, while 11 and 12 reach the default. Some runs therefore
        // start without a fault.
        switch (between(0, 12)) {
        case 0:
            f.stallAt = fraction();
            break;
        case 1:
            f.failAt = fraction();
            break;
        case 2:
            f.alertAt = fraction();
            break;
        case 3:
            f.closeAt = fraction();
            break;
        case 4:
            f.sheetTitle = "Another item";
            break;
        case 5:
            f.openDelaySeconds = pick({5.0, 700.0, sim::never});
            break;
        case 6:
            f.sheetCloseDelaySeconds = pick({2.0, 29.0, 40.0, sim::never});
            break;
        case 7:
            f.fileDelaySeconds = pick({3.0, 25.0, 31.0, sim::never});
            break;
        case 8:
            f.twoFiles = true;
            break;
        case 9:
            f.sheetDelaySeconds = pick({10.0, 44.0, 50.0, sim::never});
            break;
        case 10:
            f.selection = pick({sim::Selection::Refused, sim::Selection::AnotherRow,
                                sim::Selection::TwoRows, sim::Selection::NoRow});
            break;
        default:
            break; // no fault up front
        }
        // The loop counts from 0, so -1 never matches and means no event. A run that ends before
        // the drawn tick does not meet its event either.
        eventTick_ = chance(0.6) ? between(0, 40) : -1;
    }

    void injectEvent() {
        const auto items = app_.items();
        const QString someItem =
            items.empty() ? QString()
                          : items[std::size_t(between(0, int(items.size()) - 1))].identifier;
        switch (between(0, 9)) {
        case 0:
            app_.removeItem(someItem);
            break;
        case 1:
            app_.switchTeam("Team B");
            break;
        case 2:
            app_.quit();
            break;
        case 3:
            app_.showAlert("Sign in again");
            break;
        case 4:
            app_.setDownloadEnabled(false);
            break;
        case 5:
            // Part, attribute and code are drawn separately, which gives 4 x 5 x 3 = 60
            // combinations.
            app_.setAttributeError(
                pick({sim::Part::ProgressIndicator, sim::Part::Table, sim::Part::DocumentWindow,
                      sim::Part::Application}),
                pick({u"AXValue"_s, u"AXRows"_s, u"AXDocument"_s, u"AXWindows"_s, u"AXChildren"_s}),
                pick({ax::errorCannotComplete, ax::errorNoValue, ax::errorInvalidElement}));
            break;
        case 6:
            app_.addItem(simItem("Late item", "", "", "mov", 3.0));
            break;
        case 7:
            model_->setStopAfterCurrent(true);
            break;
        case 8:
            model_->stop();
            break;
        default: {
            // The first item is copied and only its title edited, so the change reaches the same
            // item under its old identifier. An empty library is left alone.
            sim::Item changed = items.empty() ? sim::Item{} : items.front();
            changed.title += " (edited)";
            if (!items.empty())
                app_.changeItem(changed.identifier, changed);
        }
        }
    }

    void checkUnchangedByRefusedStart() { EXPECT_EQ(model_->films(), before_); }

    void checkInvariants() {
        std::vector<QStringList> pressed;
        for (const auto& press : app_.downloadPresses())
            pressed.push_back(press.selected);
        campaign::checkAll(before_, model_->films(), pressed, app_.savedFiles(),
                           model_->historyPath());
    }

    // Members are built in this order and destroyed in reverse. The model is made from the clock,
    // the port, the flag and the data folder, so it must stay below them.
    QTemporaryDir data_, downloads_;
    ManualClock clock_;
    sim::Sportscode app_{clock_, downloads_.path()};
    ThroughPlatform port_{app_};
    XattrExtensionFlag flag_;
    SettledModel model_{
        std::make_unique<QueueModel>(SCUI(port_.platform(), flag_), clock_, data_.path())};
    FilmList before_;
    int eventTick_ = -1;
};

TEST(FaultCampaign, EveryRunEndsInAStateTheRulesAllow) {
    // An unset, non-numeric, zero or negative value gives the default of 300 runs.
    const int runs = qEnvironmentVariableIntValue("PELORIN_CAMPAIGN_RUNS") > 0
                         ? qEnvironmentVariableIntValue("PELORIN_CAMPAIGN_RUNS")
                         : 300;
    int pressed = 0, finishedItems = 0, halted = 0;
    for (int seed = 1; seed <= runs; ++seed) {
        // Adds the seed to every failure message inside the loop, which is what one needs to
        // repeat the run.
        SCOPED_TRACE(seed);
        RandomRun run{unsigned(seed)};
        try {
            run.play();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception escaped: " << e.what();
        }
        const auto o = run.outcome();
        // The flags add 0 or 1 for a run, while finished adds the number of its items.
        pressed += o.started;
        finishedItems += o.finished;
        halted += o.halted;
        if (HasFailure())
            break;
    }
    std::cout << runs << " runs: " << pressed << " pressed Download, " << halted
              << " stopped with a reason, " << finishedItems << " items finished\n";
    // The campaign must reach both ends of a run, or it proves little.
    EXPECT_GT(finishedItems, runs / 10);
    // With 300 runs each total must exceed 30. Below 10 runs the division gives 0, so one is
    // enough.
    EXPECT_GT(halted, runs / 10);
}

} // namespace
