/*
 * Loads the simulator's demo library across the accessibility bus and checks the message, team and
 * films it gives. One test sets the result beside the same library read in process; the other
 * stops the simulator, starts it under another team name and loads again with the same model.
 */
#include "AtSpiFixture.h"
#include "Printers.h"

#include <QTemporaryDir>

namespace {

struct Row {
    QString id, title, date, kind;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(const pelorin::FilmList& films) {
    std::vector<Row> rows;
    for (const auto& f : films)
        rows.push_back({f.id, f.title, f.date, f.kind});
    return rows;
}

// The demo library read in process, through the in-memory simulator.
std::vector<Row> inProcessRows(QString& team) {
    QTemporaryDir data, downloads;
    pelorin::ManualClock clock;
    sim::Sportscode app(clock, downloads.path());
    app.load(sim::demoLibrary());
    pelorin::XattrExtensionFlag flag;
    pelorin::QueueModel model(pelorin::SCUI(app.platform(), flag), clock, data.path());
    model.load();
    // EXPECT rather than ASSERT: a fatal assertion needs a void function, and this one returns the
    // rows. After a timeout it goes on, and the caller's size check decides.
    EXPECT_TRUE(pelorin::waitUntil(QStringLiteral("the in-process load to end"),
                                   [&] { return !model.loading(); }));
    team = model.team();
    return rowsOf(model.films());
}

} // namespace

using AtSpiLoadTest = AtSpiFixture;

TEST_F(AtSpiLoadTest, AtSpiDemoLibraryAcrossTheBusEqualsInProcess) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator());
    load();
    EXPECT_EQ(model->message(),
              QStringLiteral("30件を読み込みました。保存する項目を選択してください。"));

    QString team;
    const std::vector<Row> expected = inProcessRows(team);
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_EQ(model->team(), team);
    // The vectors compare in order, so the same films in another order fail too.
    EXPECT_TRUE(rowsOf(model->films()) == expected);
}

TEST_F(AtSpiLoadTest, AtSpiSecondLoadWorksAfterTheApplicationRestarted) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator());
    load();
    ASSERT_EQ(model->filmCount(), 30);

    simulator->terminate();
    ASSERT_TRUE(simulator->waitForFinished(5000));
    // The process ending isn't enough: until the registry drops the old entry, the next load could
    // still find it.
    ASSERT_TRUE(pelorin::waitUntil(
        QStringLiteral("the registry to drop the application"),
        [&] { return atspi->runningApplications(sim::bundleID).empty(); }, 10000));
    // The new team name shows that the second load read the restarted process and not values kept
    // from the first.
    ASSERT_NO_FATAL_FAILURE(
        launchSimulator({QStringLiteral("--team"), QStringLiteral("Restarted RFC")}));
    load();
    EXPECT_EQ(model->message(),
              QStringLiteral("30件を読み込みました。保存する項目を選択してください。"));
    EXPECT_EQ(model->team(), QStringLiteral("Restarted RFC"));
    EXPECT_EQ(model->filmCount(), 30);
}
