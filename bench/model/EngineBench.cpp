#include "QueueModel.h"
#include "Sportscode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace pelorin;

namespace {

void addLibrary(sim::Sportscode& app, int rows) {
    for (int i = 0; i < rows; ++i)
        app.addItem(
            sim::Item(QString::fromUtf16(u"第%1節 Match %2").arg(i % 38).arg(i), "2024/05/01"));
}

// The window must stay responsive while a load reads a slow application: heartbeats on the
// main thread every millisecond; the figure is the longest gap between two of them.
void BM_MainThreadGapDuringLoad(benchmark::State& state) {
    QTemporaryDir data, downloads;
    SystemClock clock;
    sim::Sportscode app(clock, downloads.path());
    addLibrary(app, 300);
    app.tree().setRequestDelay(0.001);
    app.tree().setRealDelays(true);
    QueueModel model(SCUI(app.platform()), clock, data.path());

    double worstMs = 0, loadSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer sinceBeat, load;
        qint64 longest = 0;
        QTimer heartbeat;
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceBeat.nsecsElapsed());
            sinceBeat.restart();
        });
        load.start();
        model.load();
        sinceBeat.start();
        heartbeat.start();
        while (model.loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        loadSeconds = load.nsecsElapsed() / 1e9;
        worstMs = std::max(worstMs, longest / 1e6);
    }
    state.counters["longest_gap_ms"] = worstMs;
    state.counters["load_s"] = loadSeconds;
    state.counters["items"] = model.filmCount();
}
BENCHMARK(BM_MainThreadGapDuringLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One tick of a run in the middle of a transfer, on a Team Library of the application's size.
void BM_Tick(benchmark::State& state) {
    QTemporaryDir data, downloads;
    ManualClock clock;
    sim::Sportscode app(clock, downloads.path());
    addLibrary(app, int(state.range(0)));
    app.faults().stallAt = 0.5;
    QueueModel model(SCUI(app.platform()), clock, data.path());
    model.load();
    while (model.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    model.select(model.films().first().id, true);
    model.start();
    clock.advance(3);
    model.tick();
    app.tree().resetCounters();
    long ticks = 0;
    for (auto _ : state) {
        clock.advance(0.001); // stays far from the ten-minute stall limit
        model.tick();
        ++ticks;
    }
    if (!model.running())
        state.SkipWithError("the run stopped");
    state.counters["requests_per_tick"] = double(app.tree().totalRequests()) / double(ticks);
}
BENCHMARK(BM_Tick)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

