#include "Median.h"
#include "QueueModel.h"
#include "QueueModelProbe.h"
#include "SaveCounter.h"
#include "Sportscode.h"
#include "ThreadUsage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

void addLibrary(sim::Sportscode& app, int rows) {
    for (int i = 0; i < rows; ++i)
        app.addItem(
            sim::Item(QString::fromUtf16(u"第%1節 Match %2").arg(i % 38).arg(i), "2024/05/01"));
}

// The longest gap between two heartbeats, and what the thread did in it.
struct Gap {
    double ms = 0;
    ThreadUsage usage;
};

// Heartbeats on the main thread every millisecond while `until` is false; gives the longest
// gap between two of them. `step` runs between heartbeats.
template <class Until, class Step> Gap longestGap(Until until, Step step) {
    QElapsedTimer sinceBeat;
    ThreadUsage atBeat = ThreadUsage::now();
    Gap longest;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const double ms = double(sinceBeat.nsecsElapsed()) / 1e6;
        const ThreadUsage now = ThreadUsage::now();
        if (ms > longest.ms)
            longest = {ms, now - atBeat};
        sinceBeat.restart();
        step();
        atBeat = ThreadUsage::now();
    });
    sinceBeat.start();
    heartbeat.start();
    while (!until())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return longest;
}

template <class Until, class Step> double longestGapMs(Until until, Step step) {
    return longestGap(until, step).ms;
}

void putGap(benchmark::State& state, const std::string& name, const Gap& gap) {
    state.counters[name + "_ms"] = gap.ms;
    state.counters[name + "_cpu_ms"] = gap.usage.cpuMs;
    state.counters[name + "_waits"] = double(gap.usage.waits);
    state.counters[name + "_preemptions"] = double(gap.usage.preemptions);
}

void loadModel(QueueModel& model) {
    model.load();
    while (model.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void settleModel(QueueModel& model) {
    while (pendingDriverCalls(model) > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
    XattrExtensionFlag flag;
    QueueModel model(SCUI(app.platform(), flag), clock, data.path());

    double worstMs = 0, loadSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer load;
        load.start();
        model.load();
        worstMs = std::max(worstMs, longestGapMs([&] { return !model.loading(); }, [] {}));
        loadSeconds = load.nsecsElapsed() / 1e9;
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
    XattrExtensionFlag flag;
    QueueModel model(SCUI(app.platform(), flag), clock, data.path());
    loadModel(model);
    model.select(model.films().first().id, true);
    model.start();
    settleModel(model);
    clock.advance(3);
    model.tick();
    settleModel(model);
    app.tree().resetCounters();
    long ticks = 0;
    for (auto _ : state) {
        clock.advance(0.001); // stays far from the ten-minute stall limit
        model.tick();         // its requests run on the driver thread; the round trip is the cost
        settleModel(model);
        ++ticks;
    }
    if (!model.running())
        state.SkipWithError("the run stopped");
    state.counters["requests_per_tick"] = double(app.tree().totalRequests()) / double(ticks);
}
BENCHMARK(BM_Tick)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

// selectVisible(true) and start() on a list of 10,000 items: wall time and saves of each.
// start() is measured from the call until the first item's download was asked for; its
// longest main-thread gap is what the window would feel.
void BM_BulkOperations10000(benchmark::State& state) {
    QTemporaryDir data, downloads;
    ManualClock clock;
    sim::Sportscode app(clock, downloads.path());
    addLibrary(app, 10000);
    XattrExtensionFlag flag;
    QueueModel model(SCUI(app.platform(), flag), clock, data.path());
    loadModel(model);
    std::vector<double> selectMs;
    int selectSaves = 0;
    for (auto _ : state) {
        SaveCounter saves(model.historyPath());
        selectMs.push_back(millisecondsOf([&] { model.selectVisible(true); }));
        selectSaves = saves.count();
        state.PauseTiming();
        model.selectVisible(false);
        state.ResumeTiming();
    }
    model.selectVisible(true);
    SaveCounter saves(model.historyPath());
    QElapsedTimer wall;
    wall.start();
    model.start();
    const double gap = longestGapMs([&] { return pendingDriverCalls(model) == 0; }, [] {});
    state.counters["selectVisible_ms"] = median(selectMs);
    state.counters["selectVisible_saves"] = selectSaves;
    state.counters["start_ms"] = double(wall.nsecsElapsed()) / 1e6;
    state.counters["start_saves"] = saves.count();
    state.counters["start_longest_gap_ms"] = gap;
    if (!model.running())
        state.SkipWithError("the run did not start");
    model.stop();
}
BENCHMARK(BM_BulkOperations10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A run of 20 items against an application whose every request takes `delay` seconds of real
// time. Ticks follow each other as fast as the driver allows (not every 1.5 s), so the run is
// short; the figures are the longest main-thread gap and the time a stop takes to end the run.
struct SlowRun {
    QTemporaryDir data, downloads;
    SystemClock clock;
    sim::Sportscode app{clock, downloads.path()};
    XattrExtensionFlag flag;
    std::unique_ptr<QueueModel> model;

    SlowRun() {
        for (int i = 0; i < 20; ++i) {
            sim::Item item(QString("Match %1").arg(i), "2024/05/01");
            item.seconds = 0.05;
            app.addItem(item);
        }
        model = std::make_unique<QueueModel>(SCUI(app.platform(), flag), clock, data.path());
        loadModel(*model);
        model->selectVisible(true);
    }
    void setDelay(double seconds) {
        app.tree().setRequestDelay(seconds);
        app.tree().setRealDelays(seconds > 0);
    }
    // Ticks whenever no driver call is out, for at most `seconds`.
    Gap runFor(double seconds) {
        QElapsedTimer wall;
        wall.start();
        return longestGap(
            [&] {
                return (!model->running() && !model->starting()) ||
                       wall.nsecsElapsed() > qint64(seconds * 1e9);
            },
            [&] {
                if (pendingDriverCalls(*model) == 0)
                    model->tick();
            });
    }
    // The longest gap with nothing to do: what the machine itself adds to the figures.
    Gap idleGap(double seconds) {
        QElapsedTimer wall;
        wall.start();
        return longestGap([&] { return wall.nsecsElapsed() > qint64(seconds * 1e9); }, [] {});
    }
    // From the stop button's call to running == false, with a driver call under way.
    double stopMs() {
        while (pendingDriverCalls(*model) == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QElapsedTimer stop;
        stop.start();
        model->stop();
        if (model->running())
            return -1;
        return double(stop.nsecsElapsed()) / 1e6;
    }
};

void BM_RunWithRealDelays(benchmark::State& state) {
    SlowRun run;
    run.setDelay(0.001);
    Gap gap, idle;
    double stop = 0;
    int finished = 0;
    for (auto _ : state) {
        run.model->start();
        QElapsedTimer wall;
        wall.start();
        gap = run.runFor(120);
        // The floor over as long as the run took: the longest of many gaps grows with time.
        idle = run.idleGap(double(wall.nsecsElapsed()) / 1e9);
        for (const Film& f : run.model->films())
            finished += f.status == u"完了・拡張子非表示"_s;
        run.model->selectVisible(true);
        run.model->start();
        run.runFor(0.5);
        stop = run.stopMs();
    }
    putGap(state, "longest_gap", gap);
    putGap(state, "idle_gap", idle);
    state.counters["stop_ms"] = stop;
    state.counters["finished"] = finished;
    state.counters["requests"] = double(run.app.tree().totalRequests());
}
BENCHMARK(BM_RunWithRealDelays)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The application stops answering in the middle of a run: every request waits its full
// two-second time-out.
void BM_RunWhenSportscodeDoesNotAnswer(benchmark::State& state) {
    SlowRun run;
    double gap = 0, stop = 0, idle = 0;
    for (auto _ : state) {
        idle = run.idleGap(2).ms;
        run.model->start();
        settleModel(*run.model);
        run.setDelay(2.0);
        gap = run.runFor(6).ms;
        stop = run.stopMs();
        run.setDelay(0); // lets the call under way end, so that quitting joins soon
    }
    state.counters["longest_gap_ms"] = gap;
    state.counters["stop_ms"] = stop;
    state.counters["idle_gap_ms"] = idle;
}
BENCHMARK(BM_RunWhenSportscodeDoesNotAnswer)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
