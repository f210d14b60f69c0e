/*
 * Measures the accessibility requests and the time that SCUI needs to read a team library, with
 * the whole application side held in an in-memory tree in this process. Two fixtures offer the
 * same platform() and tree members, so one template can run either of them with either reader,
 * SCUI's own snapshot or the reference. A further benchmark reads the progress sheet once a
 * download has been started. Request counters are zeroed after the set-up and divided by the
 * iterations, so the figures are per reading.
 */
#include "ReferenceSnapshot.h"
#include "SCUI.h"
#include "Sportscode.h"
#include "ax/MemoryTree.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

using ax::Element;
using pelorin::SCUI;

// A Team Library of `rows` rows, five cells of one static text each, identifiers on the rows.
struct Library {
    explicit Library(int rows) {
        Element app = tree.node({{"AXRole", QString("AXApplication")}});
        // Process 1 links the two calls: the bundle identifier leads to it, and it leads to this
        // element.
        tree.setApplication(1, app);
        tree.setRunning(SCUI::bundleID, {1});
        Element window =
            tree.node({{"AXRole", QString("AXWindow")}, {"AXTitle", QString("Team Library")}});
        tree.set(app, "AXWindows", std::vector{window});
        tree.child(window, {{"AXRole", QString("AXPopUpButton")},
                            {"AXIdentifier", QString("hudlLibraryTeamSwitcher")},
                            {"AXValue", QString("A Team")}});
        Element table = tree.child(window, {{"AXRole", QString("AXTable")}});
        std::vector<Element> rowElements;
        // Each row adds 11 elements: itself, five cells and five texts, so 2,000 rows make 22,000.
        for (int r = 0; r < rows; ++r) {
            Element row =
                tree.node({{"AXRole", QString("AXRow")},
                           {"AXIdentifier", "libraryDataIndicator-" + QString::number(r)}});
            for (int c = 0; c < 5; ++c) {
                Element cell = tree.child(row, {{"AXRole", QString("AXCell")}});
                tree.child(cell, {{"AXRole", QString("AXStaticText")},
                                  {"AXValue", QString("Row %1 cell %2").arg(r).arg(c)}});
            }
            rowElements.push_back(row);
        }
        // The rows were created without a parent; they are attached here in one go, both as AXRows
        // and as children.
        tree.set(table, "AXRows", rowElements);
        tree.setChildren(table, rowElements);
    }

    ax::Platform& platform() { return tree; }
    ax::MemoryTree tree;
};

// The simulated application's own rows: three cells, the identifier on an image in the first.
struct Simulated {
    explicit Simulated(int rows)
        : app(clock, QString()) {
        sim::Library library;
        // The round repeats every 38 rows but the match number doesn't, so titles stay distinct:
        // row 40 is "第2節 Match 40".
        for (int r = 0; r < rows; ++r)
            library.items.emplace_back(QStringLiteral("第%1節 Match %2").arg(r % 38).arg(r),
                                       QStringLiteral("2024/05/01"));
        app.load(library);
    }

    ax::Platform& platform() { return app; }
    // Members are initialised in this order: the clock must exist before app is built with it, and
    // app before tree binds to its tree.
    pelorin::ManualClock clock;
    sim::Sportscode app;
    ax::MemoryTree& tree = app.tree();
};

using Read = std::function<SCUI::Snapshot(const SCUI&)>;

const Read reference = [](const SCUI& ui) { return drivertest::referenceSnapshot(ui); };
const Read program = [](const SCUI& ui) { return ui.snapshot(); };

// Requests per row and CPU time of one way of reading the whole table.
template <class Application> void snapshot(benchmark::State& state, const Read& read) {
    const int rows = static_cast<int>(state.range(0));
    Application library(rows);
    pelorin::XattrExtensionFlag flag;
    const SCUI ui(library.platform(), flag);
    library.tree.resetCounters();
    std::size_t films = 0;
    for (auto _ : state)
        films = read(ui).films.size();
    // Only the last reading is checked; it keeps a reader that skips rows from passing as a fast
    // one.
    if (films != static_cast<std::size_t>(rows))
        state.SkipWithError("the snapshot lost rows");

    // With 300 rows, 3,000 requests over 10 iterations give 300 per reading and 1 per row. The
    // rate below divides by the CPU time of all iterations, hence the multiplication back.
    const double requests = double(library.tree.totalRequests()) / double(state.iterations());
    state.counters["requests"] = requests;
    state.counters["requests_per_row"] = requests / rows;
    // CPU time per request, driver and in-memory tree together.
    state.counters["cpu_per_request"] =
        benchmark::Counter(requests * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A plain name for the template's instance, which BENCHMARK_CAPTURE can register and print.
void library(benchmark::State& state, const Read& read) {
    snapshot<Library>(state, read);
}
void simulated(benchmark::State& state, const Read& read) {
    snapshot<Simulated>(state, read);
}

// One reading of the progress sheet while a download runs, beside a library of `rows` rows
// shown as a table (0) or an outline (1): neither layout may make the walk enter the rows.
void progress(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    sim::Layout layout;
    // Must be set before the application is built from the layout.
    layout.tableRole = state.range(1) ? ax::role::outline : ax::role::table;
    pelorin::ManualClock clock;
    QTemporaryDir downloads;
    sim::Sportscode app(clock, downloads.path(), layout);
    QStringList ids;
    for (int r = 0; r < rows; ++r)
        ids << app.addItem(sim::Item(QString("Match %1").arg(r), "2024/05/01"));
    pelorin::XattrExtensionFlag flag;
    pelorin::SCUI ui(app.platform(), flag);
    // Presses on the first row, so at least one row is needed.
    ui.start(*ui.film(ui.rows(ui.library()).second.front()), ui.team(ui.library()));
    // The clock moves only by hand, so the timed loop reads the same moment of the download each
    // time.
    clock.advance(1.0);

    app.tree().resetCounters();
    bool exists = false;
    for (auto _ : state)
        exists = ui.progress().exists;
    if (!exists)
        state.SkipWithError("no progress sheet");
    state.counters["requests"] = double(app.tree().totalRequests()) / double(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(library, reference, reference)
    ->Arg(300)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(library, program, program)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(simulated, reference, reference)
    ->Arg(300)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(simulated, program, program)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);
// Equal row counts, so a difference in requests comes from the layout alone.
BENCHMARK(progress)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->ArgNames({"rows", "outline"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
