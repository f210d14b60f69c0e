#include "AutoResume.h"
#include "RunFixture.h"

using namespace pelorin;
using namespace Qt::StringLiterals;

namespace {

const QString notRunning = QStringLiteral("Sportscodeを起動し、Team Libraryを開いてください。");

const QString waitingGuidance = QStringLiteral(
    "自動で再開するのを待っています。すぐに再開するときは「③ ダウンロード開始」を押してください。");

QString waitingLine(int attempt, int seconds) {
    return QStringLiteral("Sportscodeの応答を待っています。自動で再開します（%1/3回目、あと%2秒）")
        .arg(attempt)
        .arg(seconds);
}

template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& c) {
    return c.param.name;
}

// Three items ticked, the run started with the setting on (unless a case turns it off).
class ResumeFixture : public RunFixture {
protected:
    QStringList ids;

    void prepare(bool resumes = true) {
        ids = addItems(3);
        load();
        for (const QString& id : std::as_const(ids))
            model->select(id, true);
        model->setResumesAutomatically(resumes);
    }

    // Until the run has read item 2's sheet under way.
    void untilItemTwoTransfers() {
        ASSERT_TRUE(tickUntil([&] {
            const double progress = model.get()->progress();
            return model.get()->activeTitle() == "Match 2" && app.transfer().has_value() &&
                   progress > 0 && progress < 1;
        })) << model->message().toStdString();
    }

    // Download presses by item: the rows selected when each press was taken.
    int pressesOf(const QString& id) const {
        int count = 0;
        for (const auto& press : app.downloadPresses())
            count += press.selected.contains(id);
        return count;
    }

    bool waiting() const { return model.get()->resumeWaiting(); }
    QString notice() const { return model.get()->resumeNotice(); }
};

// ---- the stops that pass once Sportscode answers again ----------------------------------------

struct Transient {
    const char* name;
    std::function<void(sim::Sportscode&)> fault, repair;
    QString reason;
    friend void PrintTo(const Transient& t, std::ostream* os) { *os << t.name; }
};

class ResumeAfter : public ResumeFixture, public ::testing::WithParamInterface<Transient> {};

// Sportscode goes away, hangs or refuses the connection while item 2 downloads: the run waits
// with the stop's reason and a countdown, tries again after 15 s, and ends every other item
// without pressing item 2 a second time.
TEST_P(ResumeAfter, TheRunStartsAgainAndNoItemIsPressedTwice) {
    const Transient& c = GetParam();
    prepare();
    model->start();
    untilItemTwoTransfers();
    c.fault(app);
    ASSERT_TRUE(tickUntil([&] { return !model.get()->running(); }, 40));
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::stoppedByFault);
    EXPECT_EQ(model->message(), halted(c.reason));
    EXPECT_TRUE(waiting());
    EXPECT_EQ(notice(), waitingLine(1, 15));
    EXPECT_EQ(model->guidance(), waitingGuidance);
    EXPECT_EQ(film(ids[1]).status, status::needsCheck);

    tickAfter(5);
    EXPECT_FALSE(model->running());
    EXPECT_EQ(notice(), waitingLine(1, 10));
    EXPECT_EQ(model->message(), halted(c.reason));

    c.repair(app);
    clock.advance(10);
    ASSERT_TRUE(tickUntil([&] { return model.get()->running(); }, 5)) << notice().toStdString();
    EXPECT_FALSE(waiting());
    EXPECT_EQ(notice(), "");
    EXPECT_EQ(model->guidance(), u"ダウンロード中です。Sportscodeを開いたままお待ちください。"_s);
    EXPECT_EQ(model->resumes(), 1);

    runToEnd();
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::done);
    EXPECT_EQ(statuses(), (QStringList{status::finished, status::needsCheck, status::finished}));
    // The interrupted item is still ticked: the end says so, and how often the run resumed.
    EXPECT_EQ(model->selectedCount(), 1);
    EXPECT_EQ(
        model->message(),
        u"ダウンロードを終えました。未完了の項目が1件残っています。Sportscodeで確認してください。\n"
        u"途中で1回、自動で再開しました。"_s);
    for (const QString& id : std::as_const(ids))
        EXPECT_EQ(pressesOf(id), 1) << id.toStdString();
    EXPECT_EQ(saved(), model->films());
}

const Transient transients[] = {
    {"NotRunning", [](sim::Sportscode& a) { a.quit(); }, [](sim::Sportscode& a) { a.launch(); },
     notRunning},
    // The window's answers time out; the transfer goes on in Sportscode and ends meanwhile, so
    // the try closes its finished sheet before it starts the run again.
    {"NoAnswer",
     [](sim::Sportscode& a) { a.setAttributeTimeout(sim::Part::LibraryWindow, "AXRole"); },
     [](sim::Sportscode& a) { a.setAttributeError(sim::Part::LibraryWindow, "AXRole", 0); },
     u"Sportscodeへの接続に失敗しました（AX -25204）。許可直後の場合はこのアプリを再起動してください。"_s},
    // A tick's reading of the progress sheet times out: the sheet is there all the same, so
    // the stop is Sportscode not answering, never the sheet closed before the end.
    {"SheetNoAnswer",
     [](sim::Sportscode& a) { a.setAttributeTimeout(sim::Part::ProgressSheet, "AXChildren"); },
     [](sim::Sportscode& a) { a.setAttributeError(sim::Part::ProgressSheet, "AXChildren", 0); },
     u"Sportscodeへの接続に失敗しました（AX -25204）。許可直後の場合はこのアプリを再起動してください。"_s},
    {"ConnectionFails",
     [](sim::Sportscode& a) {
         a.setAttributeError(sim::Part::Application, "AXWindows", ax::errorFailure);
     },
     [](sim::Sportscode& a) { a.setAttributeError(sim::Part::Application, "AXWindows", 0); },
     u"Sportscodeへの接続に失敗しました（AX -25200）。許可直後の場合はこのアプリを再起動してください。"_s},
    // Quit and started again between two ticks: its windows are back, the transfer is gone.
    {"Restarted",
     [](sim::Sportscode& a) {
         a.quit();
         a.launch();
     },
     [](sim::Sportscode&) {},
     u"Sportscodeが再起動されたため、ダウンロード中の項目を確認できません。"_s},
};

INSTANTIATE_TEST_SUITE_P(Resume, ResumeAfter, ::testing::ValuesIn(transients), caseName<Transient>);

// ---- the stops that wait for the user as before ------------------------------------------------

struct Lasting {
    const char* name;
    std::function<void(ResumeFixture&, sim::Sportscode&, const QStringList&)> before, during;
    bool setting = true;
    friend void PrintTo(const Lasting& l, std::ostream* os) { *os << l.name; }
};

class ResumeNot : public ResumeFixture, public ::testing::WithParamInterface<Lasting> {
public:
    void stopDuringItemTwo() {
        untilItemTwoTransfers();
        model->stop();
    }
    void quitDuringItemTwo() {
        untilItemTwoTransfers();
        app.quit();
    }
    void stopAfterCurrent() { model->setStopAfterCurrent(true); }
};

TEST_P(ResumeNot, EveryOtherStopWaitsForTheUser) {
    const Lasting& c = GetParam();
    prepare(c.setting);
    if (c.before)
        c.before(*this, app, ids);
    model->start();
    if (c.during)
        c.during(*this, app, ids);
    runToEnd();
    ASSERT_FALSE(model->running());
    ASSERT_NE(model->runEnd(), QueueModel::RunEnd::done) << model->message().toStdString();
    const QString message = model->message();
    EXPECT_FALSE(waiting());
    EXPECT_EQ(notice(), "");
    if (!app.isRunning())
        app.launch();
    const auto presses = app.downloadPresses().size();
    for (double seconds : {15.0, 60.0, 240.0, 600.0})
        tickAfter(seconds);
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->message(), message);
    EXPECT_EQ(app.downloadPresses().size(), presses);
    EXPECT_EQ(model->resumes(), 0);
}

const Lasting lastings[] = {
    {"AnotherTeam",
     {},
     [](ResumeFixture&, sim::Sportscode& a, const QStringList&) { a.switchTeam("Team B"); }},
    {"RowMissing",
     [](ResumeFixture&, sim::Sportscode& a, const QStringList& ids) { a.removeItem(ids[1]); },
     {}},
    {"Alert",
     [](ResumeFixture&, sim::Sportscode& a, const QStringList&) { a.faults().alertAt = 0.5; },
     {}},
    {"Stall",
     [](ResumeFixture&, sim::Sportscode& a, const QStringList&) { a.faults().stallAt = 0.5; },
     {}},
    {"FileNotIdentified",
     [](ResumeFixture&, sim::Sportscode& a, const QStringList&) {
         a.faults().fileDelaySeconds = sim::never;
     },
     {}},
    {"UsersStop",
     {},
     [](ResumeFixture& f, sim::Sportscode&, const QStringList&) {
         static_cast<ResumeNot&>(f).stopDuringItemTwo();
     }},
    {"StopAfterCurrent",
     {},
     [](ResumeFixture& f, sim::Sportscode&, const QStringList&) {
         static_cast<ResumeNot&>(f).stopAfterCurrent();
     }},
    // With the setting off, a stop that could pass waits for the user as before.
    {"SettingOff",
     {},
     [](ResumeFixture& f, sim::Sportscode&, const QStringList&) {
         static_cast<ResumeNot&>(f).quitDuringItemTwo();
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Resume, ResumeNot, ::testing::ValuesIn(lastings), caseName<Lasting>);

// ---- the three tries, over a sequence of stops -------------------------------------------------

// What happens at each step, from a run started with the setting on:
//   stop:   Sportscode stops answering as the next item is selected (so that no item is
//           pressed); from a wait, the try starts the run again and it stops so at once;
//   saved:  the try starts the run again, an item is saved, and the next item stops it so;
//   missed: the try finds Sportscode gone (it is back afterwards).
enum class Step { stop, saved, missed };

struct Sequence {
    const char* name;
    // Each step, and the tries it leaves: 3 to 1, the wait shows the try 1/3 to 3/3 with its
    // countdown; 0, the run waits for the user.
    std::vector<std::pair<Step, int>> steps;
    friend void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }
};

class ResumeTries : public ResumeFixture, public ::testing::WithParamInterface<Sequence> {
protected:
    int finished() const { return int(statuses().count(status::finished)); }

    void stopsWhenSelecting() { app.setAttributeTimeout(sim::Part::Table, "AXSelectedRows"); }
    void selectsAgain() { app.setAttributeError(sim::Part::Table, "AXSelectedRows", 0); }
};

TEST_P(ResumeTries, EachStopLeavesTheTriesOfItsRow) {
    ids = addItems(4);
    load();
    for (const QString& id : std::as_const(ids))
        model->select(id, true);
    model->setResumesAutomatically(true);

    int left = -1; // before the run starts
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const auto [step, expected] = GetParam().steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i + 1);
        const double due = left > 0 ? AutoResume::spacing[std::size_t(3 - left)] : 0;
        const int finishedBefore = finished();
        const int resumesBefore = model->resumes();
        switch (step) {
        case Step::stop:
            stopsWhenSelecting();
            if (left < 0)
                model->start();
            else
                tickAfter(due);
            break;
        case Step::saved:
            selectsAgain();
            tickAfter(due);
            ASSERT_TRUE(tickUntil([&] { return app.transfer().has_value(); }, 20));
            stopsWhenSelecting();
            ASSERT_TRUE(tickUntil([&] { return !model.get()->running(); }, 40));
            ASSERT_EQ(finished(), finishedBefore + 1);
            break;
        case Step::missed:
            app.quit();
            tickAfter(due);
            app.launch();
            break;
        }
        ASSERT_FALSE(model->running()) << model->message().toStdString();
        // A try that found Sportscode there started the run again.
        EXPECT_EQ(model->resumes() - resumesBefore, left < 0 || step == Step::missed ? 0 : 1);
        if (expected > 0) {
            EXPECT_TRUE(waiting());
            EXPECT_EQ(notice(), waitingLine(4 - expected,
                                            int(AutoResume::spacing[std::size_t(3 - expected)])));
        } else {
            EXPECT_FALSE(waiting());
            EXPECT_EQ(notice(), "");
        }
        left = expected;
    }
    // Spent: Sportscode answering again starts nothing.
    ASSERT_EQ(left, 0);
    selectsAgain();
    const int resumes = model->resumes();
    const auto presses = app.downloadPresses().size();
    for (double seconds : {15.0, 60.0, 240.0, 600.0})
        tickAfter(seconds);
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->resumes(), resumes);
    EXPECT_EQ(app.downloadPresses().size(), presses);
}

constexpr auto stop = Step::stop;
constexpr auto saved = Step::saved;
constexpr auto missed = Step::missed;

const Sequence sequences[] = {
    {"FourStopsInARow", {{stop, 3}, {stop, 2}, {stop, 1}, {stop, 0}}},
    {"ASavedItemGivesTheTriesBack",
     {{stop, 3}, {stop, 2}, {saved, 3}, {stop, 2}, {stop, 1}, {stop, 0}}},
    {"ASaveAtTheLastTry",
     {{stop, 3}, {stop, 2}, {stop, 1}, {saved, 3}, {stop, 2}, {stop, 1}, {stop, 0}}},
    {"TwoSavesInARow", {{stop, 3}, {saved, 3}, {saved, 3}, {stop, 2}, {stop, 1}, {stop, 0}}},
    {"AMissedTryCountsToo", {{stop, 3}, {missed, 2}, {stop, 1}, {stop, 0}}},
    {"MissedAfterASave", {{stop, 3}, {stop, 2}, {saved, 3}, {missed, 2}, {missed, 1}, {missed, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Resume, ResumeTries, ::testing::ValuesIn(sequences), caseName<Sequence>);

// ---- the kind decides, not the wording ---------------------------------------------------------

struct Worded {
    const char* name;
    SCError error;
    bool waits, offersCheck;
    friend void PrintTo(const Worded& w, std::ostream* os) { *os << w.name; }
};

class ResumeByKind : public ResumeFixture, public ::testing::WithParamInterface<Worded> {};

// Each stop reads like a failure of another kind: what follows it (a wait to start again, the
// connection check beside the message) follows the kind it carries.
TEST_P(ResumeByKind, WhatFollowsAStopIsItsKindsNotItsWordings) {
    const Worded& c = GetParam();
    prepare();
    model->start();
    untilItemTwoTransfers();
    model->halt(c.error);
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->message(), halted(c.error.message()));
    EXPECT_EQ(waiting(), c.waits);
    EXPECT_EQ(model->messageOffersCheck(), c.offersCheck);
}

const Worded wordings[] = {
    {"UnreachableWordedAsTheLibrary",
     SCError::unreachable(u"Team Libraryの項目一覧を読み取れません。"_s), true, false},
    {"LibraryWordedAsUnreachable",
     SCError::libraryStructure(u"Sportscodeを起動し、Team Libraryを開いてください。"_s), false,
     true},
    {"PressWordedAsTheLibrary",
     SCError(u"Downloadボタンが見つかりません。"_s, SCError::Kind::press), false, false},
    {"UnknownWording", SCError::unreachable(u"別の言い方で、届きません。"_s), true, false},
};

INSTANTIATE_TEST_SUITE_P(Resume, ResumeByKind, ::testing::ValuesIn(wordings), caseName<Worded>);

// ---- giving up, and the user taking over ------------------------------------------------------

class Resume : public ResumeFixture {};

// Sportscode never comes back: tries at 15 s, 60 s and 4 min, each counted down, then the run
// gives up with the stop's message and never tries again.
TEST_F(Resume, TheThirdFailedTryGivesUpWithTheStopsMessage) {
    prepare();
    model->start();
    untilItemTwoTransfers();
    app.quit();
    ASSERT_TRUE(tickUntil([&] { return !model.get()->running(); }, 5));
    const QString message = model->message();
    EXPECT_EQ(message, halted(notRunning));
    EXPECT_EQ(notice(), waitingLine(1, 15));

    tickAfter(14.5);
    EXPECT_EQ(notice(), waitingLine(1, 1));
    tickAfter(0.5);
    EXPECT_EQ(notice(), waitingLine(2, 60));
    tickAfter(60);
    EXPECT_EQ(notice(), waitingLine(3, 240));
    EXPECT_EQ(model->message(), message);
    EXPECT_TRUE(waiting());
    tickAfter(240);
    EXPECT_FALSE(waiting());
    EXPECT_EQ(notice(), "");
    EXPECT_NE(model->guidance(), waitingGuidance);
    EXPECT_EQ(model->message(), message);
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::stoppedByFault);

    app.launch();
    for (int i = 0; i < 4; ++i)
        tickAfter(240);
    EXPECT_FALSE(model->running());
    EXPECT_EQ(app.downloadPresses().size(), 2u);
    EXPECT_EQ(model->resumes(), 0);
}

// The user's stop, a load or a tick ends the wait; Sportscode answering afterwards starts
// nothing.
TEST_F(Resume, AnyActionOfTheUserEndsTheWait) {
    const struct {
        const char* name;
        std::function<void()> act;
    } actions[] = {
        {"stop", [&] { model->stop(); }},
        {"load", [&] { load(); }},
        {"untick", [&] { model->select(ids[2], false); }},
        {"tick all", [&] { model->selectVisible(true); }},
    };
    prepare();
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        model->start();
        ASSERT_TRUE(model->running());
        app.quit();
        ASSERT_TRUE(tickUntil([&] { return !model.get()->running(); }, 5));
        ASSERT_TRUE(waiting());
        app.launch();
        const auto presses = app.downloadPresses().size();
        action.act();
        EXPECT_FALSE(waiting());
        EXPECT_EQ(notice(), "");
        for (double seconds : {15.0, 60.0, 240.0})
            tickAfter(seconds);
        EXPECT_FALSE(model->running());
        EXPECT_EQ(app.downloadPresses().size(), presses);
        model->selectVisible(true);
    }
    // The user's stop tells itself in the message line, in place of the stop's reason.
    model->start();
    app.quit();
    ASSERT_TRUE(tickUntil([&] { return !model.get()->running(); }, 5));
    model->stop();
    EXPECT_EQ(model->message(), halted(u"ユーザー操作により停止。"_s));
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::stoppedByUser);
}

// Sportscode stops answering while the first item's row is being selected, before Download is
// pressed: that item was never under way, so the resumed run takes it again.
TEST_F(Resume, AnItemStoppedBeforeItsPressIsTakenAgain) {
    prepare();
    app.setAttributeTimeout(sim::Part::Table, "AXSelectedRows");
    model->start();
    ASSERT_FALSE(model->running());
    ASSERT_TRUE(waiting());
    EXPECT_EQ(film(ids[0]).status, status::needsCheck);
    EXPECT_TRUE(app.downloadPresses().empty());

    app.setAttributeError(sim::Part::Table, "AXSelectedRows", 0);
    clock.advance(15);
    ASSERT_TRUE(tickUntil([&] { return model.get()->running(); }, 5)) << notice().toStdString();
    runToEnd();
    EXPECT_EQ(statuses(), QStringList(3, status::finished));
    for (const QString& id : std::as_const(ids))
        EXPECT_EQ(pressesOf(id), 1) << id.toStdString();
    // Every ticked item saved: the design's text, with the resume on a line of its own.
    EXPECT_EQ(model->message(),
              u"選択した項目のダウンロードが完了しました。\n途中で1回、自動で再開しました。"_s);
}

// Kept in settings.ini: a program started again has the setting as the user left it.
TEST_F(Resume, TheSettingOutlivesTheProgram) {
    EXPECT_FALSE(model->resumesAutomatically());
    model->setResumesAutomatically(true);
    restart();
    EXPECT_TRUE(model->resumesAutomatically());
}

} // namespace
