#include "SCUI.h"
#include "Sportscode.h"
#include "ax/MemoryTree.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using ax::Element;

// A Team Library of `rows` rows, five cells of one static text each, identifiers on the rows.
struct Library {
    explicit Library(int rows) {
        Element app = tree.node({{"AXRole", QString("AXApplication")}});
        tree.setApplication(1, app);
        tree.setRunning(pelorin::SCUI::bundleID, {1});
        Element window =
            tree.node({{"AXRole", QString("AXWindow")}, {"AXTitle", QString("Team Library")}});
        tree.set(app, "AXWindows", std::vector{window});
        tree.child(window, {{"AXRole", QString("AXPopUpButton")},
                            {"AXIdentifier", QString("hudlLibraryTeamSwitcher")},
                            {"AXValue", QString("A Team")}});
        Element table = tree.child(window, {{"AXRole", QString("AXTable")}});
        std::vector<Element> rowElements;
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
        tree.set(table, "AXRows", rowElements);
        tree.setChildren(table, rowElements);
    }

    ax::MemoryTree tree;
};

void snapshot(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Library library(rows);
    pelorin::SCUI ui(library.tree);
    library.tree.resetCounters();
    std::size_t films = 0;
    for (auto _ : state)
        films = ui.snapshot().films.size();
    if (films != static_cast<std::size_t>(rows))
        state.SkipWithError("the snapshot lost rows");

    const double requests = double(library.tree.totalRequests()) / double(state.iterations());
    state.counters["requests"] = requests;
    state.counters["requests_per_row"] = requests / rows;
    // CPU time per request, driver and in-memory tree together.
    state.counters["cpu_per_request"] =
        benchmark::Counter(requests * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One reading of the progress sheet while a download runs, beside a library of `rows` rows
// shown as a table (0) or an outline (1): neither layout may make the walk enter the rows.
void progress(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    sim::Layout layout;
    layout.tableRole = state.range(1) ? ax::role::outline : ax::role::table;
    pelorin::ManualClock clock;
    QTemporaryDir downloads;
    sim::Sportscode app(clock, downloads.path(), layout);
    QStringList ids;
    for (int r = 0; r < rows; ++r)
        ids << app.addItem(sim::Item(QString("Match %1").arg(r), "2024/05/01"));
    pelorin::SCUI ui(app.platform());
    ui.start(*ui.film(ui.rows(ui.library()).second.front()), ui.team(ui.library()));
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

BENCHMARK(snapshot)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(progress)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->ArgNames({"rows", "outline"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
