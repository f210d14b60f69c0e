/*
 * Plays random runs of the real queue model against an application in another process and checks
 * that each ends in an allowed state. campaignAcrossTheBus() opens one session and one
 * application, then creates a BusRun per seed; play() resets the application, fills its library,
 * loads and ticks items, sets a fault, starts, and steps time until the run is over. All runs
 * share the application, the download folder and the tallies, so every run clears what the last
 * one left. The choices are drawn from the seed, so adding or reordering a draw changes what a
 * known seed plays.
 */
#include "AtSpiSession.h"
#include "CampaignChecks.h"
#include "CampaignDraws.h"
#include "EventWait.h"
#include "QueueModel.h"
#include "QueueModelProbe.h"
#include "RemoteSimulator.h"
#include "atspi/AtSpiPlatform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>
#include <map>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

// What a campaign did: faults injected and how runs ended, by kind.
struct Tallies {
    // Keyed by the names passed to fault() and outcome(); a new name starts at zero by itself.
    std::map<std::string, int> faults, outcomes;
    int runs = 0, violations = 0, finishedItems = 0, resumes = 0;

    void print(std::ostream& out) const {
        out << runs << " runs over the bus, " << finishedItems << " items finished, " << resumes
            << " automatic resumes, " << violations << " invariant violations\nfaults injected:";
        for (const auto& [kind, count] : faults)
            out << ' ' << kind << '=' << count;
        out << "\noutcomes:";
        for (const auto& [kind, count] : outcomes)
            out << ' ' << kind << '=' << count;
        out << '\n';
    }
};

// One randomized run against the application in another process: a random library and
// ticks, a fault set up front, one event at a random tick (some only a process boundary
// has), the two clocks moved together; then the rules every run must keep. With `resume`, the
// footer's 「停止後に自動で再開」 is on: the run is followed through its waits and the runs it
// starts again by itself, and no item may be pressed twice.
class BusRun : private campaign::SeededChoices {
public:
    // The application, platform and tallies are held by reference and must outlive the run.
    BusRun(unsigned seed, RemoteSimulator& app, ax::Platform& platform, QDir downloads,
           Tallies& tallies, bool resume)
        : SeededChoices(seed)
        , resume_(resume)
        , app_(app)
        , platform_(platform)
        , downloads_(std::move(downloads))
        , tallies_(tallies) {}

    // A run that cannot load, ticks nothing or is refused at start returns early with its outcome
    // counted, and skips the final rules. Those are allowed ends, not failures.
    void play() {
        // An ASSERT inside a helper leaves only that helper. This wrapper makes play() stop too
        // when the application could not be made ready.
        ASSERT_NO_FATAL_FAILURE(freshApplication());
        buildLibrary();
        model_ = std::make_unique<QueueModel>(SCUI(platform_, flag_), clock_, data_.path());
        model_->setResumesAutomatically(resume_);
        if (!load())
            return outcome("load failed");
        if (!campaign::tickSome(model_, *this))
            return outcome("nothing ticked");
        setFaults();
        // Taken after ticking and before the start, so it is the state against which both a
        // refusal and the finished run are compared.
        before_ = model_->films();
        model_->start();
        settle();
        // Not running and without an end means that the run never began, in which case no film may
        // have changed.
        if (!model_->running() && model_->runEnd() == QueueModel::RunEnd::none) {
            EXPECT_EQ(model_->films(), before_);
            return outcome("start refused");
        }
        const auto underWay = [&] { return model_->running() || model_->resumeWaiting(); };
        // The limit keeps a run that hangs from blocking the campaign; reaching it while still
        // under way fails the check after the loop.
        for (int tick = 0; underWay() && tick < 600; ++tick) {
            // The event comes before time moves in this tick. An eventTick_ of -1 never matches,
            // so such a run has no event.
            if (tick == eventTick_)
                injectEvent();
            if (resume_ && model_->resumeWaiting() && (!app_.running() || app_.paused()) &&
                chance(0.5))
                comeBack();
            const double seconds = pick({0.2, 1.5, 1.5, 1.5, 4.0, 20.0, 90.0});
            // The model's clock always moves, but the application is told only while it can
            // answer. One that is stopped or gone falls behind, which is how the model comes to
            // see it hang.
            clock_.advance(seconds);
            if (app_.running() && !app_.paused())
                expectDone(app_.command(QStringLiteral("advance\t%1").arg(seconds)));
            model_->tick();
            // The answers to this tick's calls must be back before the next tick or event, or the
            // steps would overlap.
            settle();
        }
        // Comes before the assertion, so that a failed run does not leave the process stopped, and
        // because checkInvariants() sends it a command.
        app_.resume();
        ASSERT_FALSE(underWay()) << "the run never ended";
        // The history is read from its file by the checks, so saving must be complete first.
        model_->waitUntilSaved();
        checkInvariants();
        // Turned into text through the variant, so the tally key is the name of the enumerator.
        outcome(QVariant::fromValue(model_->runEnd()).toString().toStdString());
    }

private:
    // Commands and start() report by string: empty means success, anything else is the reason and
    // becomes the failure message.
    void expectDone(const QString& failed) {
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    void fault(const std::string& kind) { ++tallies_.faults[kind]; }
    void outcome(const std::string& kind) { ++tallies_.outcomes[kind]; }

    // Waits for up to 60 s of real time until start's checks are over and no driver call is
    // pending. The wait runs the event loop, so timers can fire during it.
    void settle() {
        ASSERT_TRUE(waitUntil(
            QStringLiteral("the driver calls to come back"),
            [&] { return !model_->starting() && pendingDriverCalls(*model_) == 0; }, 60000));
    }

    // The last run's application, reset, or a new process (restarted between runs).
    void freshApplication() {
        app_.resume(); // a run that broke off may have left it stopped
        if (app_.running() && chance(0.1)) {
            fault("restart between runs");
            app_.terminate();
        }
        if (app_.running()) {
            expectDone(app_.command(QStringLiteral("reset")));
        } else {
            // A restart in the middle of a run keeps the library; here it is dropped, so that the
            // new process does not begin with the items of the last run.
            app_.forgetLibrary();
            ASSERT_EQ(app_.start(), QString());
        }
        // Presses and files left by the previous run would otherwise be counted against this one.
        app_.takePresses();
        for (const QString& name : downloads_.entryList(QDir::Files))
            downloads_.remove(name);
    }

    void buildLibrary() {
        for (const campaign::DrawnItem& item : campaign::drawLibrary(*this))
            add(item);
    }

    void add(const campaign::DrawnItem& item) {
        // The counter runs on through the whole run, so an item added later by an event gets a
        // fresh id: after five drawn items it is libraryDataIndicator-6.
        const QString id = QStringLiteral("libraryDataIndicator-%1").arg(++items_);
        // The fields are separated by tabs, so none of them may contain one.
        expectDone(app_.command(QStringList{"add", id, item.title, item.date, item.kind,
                                            item.extension, QString::number(item.seconds)}
                                    .join(u'\t')));
        ids_ << id;
    }

    // True only if loading ended within 60 s and also succeeded; ending alone is not enough.
    bool load() {
        model_->load();
        return waitUntil(
                   QStringLiteral("the load to end"), [&] { return !model_->loading(); }, 60000) &&
               model_->loaded();
    }

    void knob(const std::string& kind, const QString& setting) {
        fault(kind);
        expectDone(app_.command(QStringLiteral("fault\t") + setting));
    }

    void setFaults() {
        // With a chance of 0.85 the event falls on a tick from 0 to 5, early enough to hit most
        // runs while they are active.
        eventTick_ = chance(0.85) ? between(0, 5) : -1;
        // Drawn for every run, even if the chosen fault does not use it, so the draws after it do
        // not depend on the case.
        const QString at = QString::number(fraction());
        // Cases 0 to 10 set one fault each and the higher numbers set none, so some runs meet
        // nothing but their event.
        switch (between(0, 20)) {
        case 0:
            return knob("stall", "stallAt=" + at);
        case 1:
            return knob("failure", "failAt=" + at);
        case 2:
            return knob("alert in transfer", "alertAt=" + at);
        case 3:
            return knob("sheet closes", "closeAt=" + at);
        case 4:
            return knob("wrong sheet title", "sheetTitle=Another item");
        case 5:
            return knob("open late", "openDelay=" + pick({u"5"_s, u"700"_s, u"never"_s}));
        case 6:
            return knob("sheet stays",
                        "sheetCloseDelay=" + pick({u"2"_s, u"29"_s, u"40"_s, u"never"_s}));
        case 7:
            return knob("file late", "fileDelay=" + pick({u"3"_s, u"25"_s, u"31"_s, u"never"_s}));
        case 8:
            return knob("two files", "twoFiles=1");
        case 9:
            return knob("sheet late",
                        "sheetDelay=" + pick({u"10"_s, u"44"_s, u"50"_s, u"never"_s}));
        case 10:
            return knob("selection", "selection=" + pick({u"refused"_s, u"anotherRow"_s,
                                                          u"twoRows"_s, u"noRow"_s}));
        default:
            return; // no fault up front
        }
    }

    // Does nothing if the application is already gone, and then counts no fault either. The item
    // is drawn before that test, so the draw is used up in both cases.
    void injectEvent() {
        const QString someItem =
            ids_.isEmpty() ? QString() : ids_[between(0, int(ids_.size()) - 1)];
        if (!app_.running())
            return;
        switch (between(0, 14)) {
        case 0:
            fault("row removed");
            return expectDone(app_.command("remove\t" + someItem));
        case 1:
            fault("team switched");
            return expectDone(app_.command(u"team\tTeam B"_s));
        case 2:
            fault("killed");
            // Not started again here. With resume on, comeBack() may do so while the run waits;
            // otherwise the run has to end without the application.
            return app_.kill();
        case 3:
            fault("killed and restarted");
            app_.kill();
            return expectDone(app_.start());
        case 4:
            fault("quit and restarted");
            app_.terminate();
            return expectDone(app_.start());
        case 5:
            fault("stopped briefly");
            app_.pause(); // continued while the next tick waits for its answers
            // Fires after 50 to 1200 ms, from the event loop of a later wait. It captures the
            // application and not this run, because the run may be over by then while the
            // application lives on.
            QTimer::singleShot(between(50, 1200), [&app = app_] { app.resume(); });
            return;
        case 6:
            fault("stopped");
            // Unlike the brief stop, this one lasts until comeBack() or the end of play()
            // continues the process.
            return app_.pause();
        case 7:
            fault("slow answers");
            return expectDone(app_.command("slow\t" + QString::number(between(1, 4))));
        case 8:
            fault("window opened");
            return expectDone(app_.command(u"window-open\tPreferences"_s));
        case 9:
            fault("windows closed");
            expectDone(app_.command(u"documents-close"_s));
            return expectDone(app_.command(u"window-close"_s));
        case 10:
            fault("alert");
            return expectDone(app_.command(u"alert\tSign in again"_s));
        case 11:
            fault("download disabled");
            return expectDone(app_.command(u"download\t0"_s));
        case 12:
            fault("row added");
            return add({"Late item", "", "", "mov", 3});
        case 13:
            fault("row retitled");
            return expectDone(app_.command("title\t" + someItem + "\tEdited title"));
        default:
            // Half of these events let the current item finish and the other half stop at once, so
            // both ways for a user to end a run are covered.
            if (chance(0.5)) {
                fault("stop after current");
                model_->setStopAfterCurrent(true);
            } else {
                fault("stop");
                model_->stop();
            }
            settle();
        }
    }

    // While the run waits to start again, the application that went away or hung returns.
    void comeBack() {
        fault("back while the run waits");
        // A stopped process only has to be continued; starting is for one that has gone.
        if (app_.paused())
            return app_.resume();
        expectDone(app_.start());
    }

    // Compares the films before and after the run with the presses the application reported, the
    // files on disk and the saved history, so an item marked finished without its file or press
    // can be noticed.
    void checkInvariants() {
        // Advancing by zero moves no time; the round trip is what matters. A process that is gone
        // cannot answer, so the step is left out.
        if (app_.running())
            expectDone(app_.command(u"advance\t0"_s)); // every press told is read
        std::vector<QStringList> pressed = app_.takePresses();
        QStringList saved;
        for (const QString& name : downloads_.entryList(QDir::Files))
            saved << downloads_.filePath(name);
        campaign::checkAll(before_, model_->films(), pressed, saved, model_->historyPath(),
                           model_->resumes());
        // Checked only with automatic resume, where the runs started again must not press an item
        // a second time.
        if (resume_)
            campaign::checkPressedOnce(pressed);
        for (const Film& f : model_->films())
            tallies_.finishedItems += f.status == status::finished;
        tallies_.resumes += model_->resumes();
    }

    bool resume_;
    RemoteSimulator& app_;
    ax::Platform& platform_;
    QDir downloads_;
    Tallies& tallies_;
    QTemporaryDir data_;
    XattrExtensionFlag flag_;
    ManualClock clock_;
    // Declared after the data folder, the flag and the clock, so it is destroyed before them and
    // can use them until its end.
    std::unique_ptr<QueueModel> model_;
    FilmList before_;
    QStringList ids_;
    int items_ = 0;
    int eventTick_ = -1;
};

// Counts the failed checks of the test under way, so that each run's share is known.
class FailureCount final : public testing::EmptyTestEventListener {
public:
    int count = 0;
    void OnTestPartResult(const testing::TestPartResult& result) override {
        // failed() holds for fatal and non-fatal failures alike, but not for a skip.
        count += result.failed();
    }
};

int runsWanted() {
    // Reads as 0 when the variable is unset or not a number, so that and a negative value give the
    // default of 20.
    const int wanted = qEnvironmentVariableIntValue("PELORIN_BUS_CAMPAIGN_RUNS");
    return wanted > 0 ? wanted : 20;
}

// Runs across the bus against the application in another process: the faults of its knobs
// plus those only a process boundary has (killed, stopped, restarted, slow, windows coming and
// going). PELORIN_BUS_CAMPAIGN_RUNS sets how many; PELORIN_BUS_CAMPAIGN_SEED the first seed.
void campaignAcrossTheBus(bool resume) {
    AtSpiSession session;
    if (const QString missing = session.start(); !missing.isEmpty())
        GTEST_SKIP() << "AT-SPI session unavailable: " << missing.toStdString();
    ax::AtSpiPlatform platform;
    platform.promptForTrust();
    QTemporaryDir downloads;
    RemoteSimulator app(session, platform, downloads.path());
    ASSERT_EQ(app.start(), QString());

    const int runs = runsWanted();
    // Unset gives 0, which is raised to 1. With 5 runs and a first seed of 42, the seeds 42 to 46
    // are played, so a single failing seed can be repeated with 1 run.
    const int first = std::max(qEnvironmentVariableIntValue("PELORIN_BUS_CAMPAIGN_SEED"), 1);
    Tallies tallies;
    auto* failures = new FailureCount; // owned by the listeners until released
    testing::UnitTest::GetInstance()->listeners().Append(failures);
    for (int seed = first; seed < first + runs; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const int failuresBefore = failures->count;
        // Catching here turns an exception into a failure of this seed, so the remaining seeds
        // still run and the listener is still released.
        try {
            BusRun(unsigned(seed), app, platform, QDir(downloads.path()), tallies, resume).play();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception escaped: " << e.what();
        }
        ++tallies.runs;

        // A run counts as one violation however many of its checks failed.
        if (failures->count > failuresBefore) {
            ++tallies.violations;
            std::cout << "seed " << seed << " broke a rule\n";
        }
    }
    // Release() hands ownership back, so the delete is needed, and the listener does not go on
    // counting in later tests.
    delete testing::UnitTest::GetInstance()->listeners().Release(failures);
    tallies.print(std::cout);
    // The campaign must reach both ends of a run, or it proves little.
    EXPECT_GT(tallies.finishedItems, runs / 10);
}

} // namespace

TEST(AtSpiFaultCampaign, EveryRunAcrossTheBusEndsInAStateTheRulesAllow) {
    campaignAcrossTheBus(false);
}

TEST(AtSpiFaultCampaign, ResumeOnKeepsTheRulesAndPressesNoItemTwice) {
    campaignAcrossTheBus(true);
}
