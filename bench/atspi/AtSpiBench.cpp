#include "AtSpiSession.h"
#include "CountingPlatform.h"
#include "EventWait.h"
#include "Median.h"
#include "ProcessCpu.h"
#include "RecordingPlatform.h"
#include "ReferenceSnapshot.h"
#include "SCUI.h"
#include "Sportscode.h"
#include "atspi/AtSpiPlatform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>

namespace {

using bench::Counting;

// A session with the simulated application of `items` items, found in the registry.
struct Simulated {
    AtSpiSession session;
    QTemporaryDir downloads;
    ax::AtSpiPlatform atspi;
    double registryMs = 0;
    qint64 simulatorPid = 0;
    QString error;

    Simulated(int items, const QStringList& arguments = {}) {
        error = session.start();
        if (!error.isEmpty())
            return;
        atspi.promptForTrust();
        QElapsedTimer since;
        since.start();
        simulatorPid = session
                           .launchSimulator(downloads.path(), QStringList{QStringLiteral("--items"),
                                                                          QString::number(items)} +
                                                                  arguments)
                           .processId();
        if (AtSpiSession::waitForApplication(atspi, sim::bundleID, 60000) == 0)
            error = QStringLiteral("the simulated application never appeared");
        registryMs = double(since.elapsed());
    }
};

// The program's reading of the simulated application, its requests counted.
struct CountedReader {
    explicit CountedReader(ax::Platform& platform)
        : counting(platform)
        , scui(counting, flag) {}

    Counting counting;
    pelorin::XattrExtensionFlag flag;
    const pelorin::SCUI scui;
};

// Presses Download for the first item and waits for the progress sheet of the window it was
// pressed in, which it gives.
ax::Element startTransfer(const pelorin::SCUI& scui) {
    const auto snapshot = scui.snapshot();
    const ax::Element window = scui.start(snapshot.films.front(), snapshot.team).window;
    pelorin::waitUntil(
        QStringLiteral("the progress sheet"), [&] { return scui.progressIn(window).exists; },
        10000);
    return window;
}

// The program's snapshot (0) or the literal reference (1), across the bus; both must agree.
void BM_AtSpiSnapshot(benchmark::State& state) {
    Simulated simulated(int(state.range(0)));
    if (!simulated.error.isEmpty())
        return state.SkipWithError(simulated.error.toStdString().c_str());
    CountedReader reader(simulated.atspi);
    Counting& counting = reader.counting;
    const pelorin::SCUI& scui = reader.scui;
    const bool reference = state.range(1) != 0;
    pelorin::SCUI::Snapshot snapshot;
    // Where the time goes: this process (the reading and its bus thread), the application, and
    // the buses and the X server.
    QList<qint64> others = proccpu::descendants(getpid());
    for (const qint64 pid : proccpu::withEnvironment("DBUS_SESSION_BUS_ADDRESS=" +
                                                     qgetenv("DBUS_SESSION_BUS_ADDRESS")))
        if (!others.contains(pid))
            others.append(pid);
    others.removeAll(simulated.simulatorPid);
    const double selfBefore = proccpu::cpuMs(getpid()),
                 simBefore = proccpu::cpuMs(simulated.simulatorPid),
                 othersBefore = proccpu::cpuMs(others);
    for (auto _ : state) {
        counting.requests = 0;
        snapshot = reference ? drivertest::referenceSnapshot(scui) : scui.snapshot();
    }
    state.counters["self_cpu_ms"] = proccpu::cpuMs(getpid()) - selfBefore;
    state.counters["app_cpu_ms"] = proccpu::cpuMs(simulated.simulatorPid) - simBefore;
    state.counters["bus_cpu_ms"] = proccpu::cpuMs(others) - othersBefore;
    const int requests = counting.requests;
    const pelorin::SCUI::Snapshot other =
        reference ? scui.snapshot() : drivertest::referenceSnapshot(scui);
    if (other.team != snapshot.team || other.films != snapshot.films)
        return state.SkipWithError("the program's snapshot differs from the reference");
    state.counters["films"] = double(snapshot.films.size());
    state.counters["requests"] = double(requests);
    state.counters["requests/row"] = double(requests) / double(state.range(0));
    state.counters["ms/request"] = benchmark::Counter(
        double(requests) / 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["registry_ms"] = simulated.registryMs;
}
BENCHMARK(BM_AtSpiSnapshot)
    ->ArgsProduct({{300, 2000}, {0, 1}})
    ->ArgNames({"rows", "reference"})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 2,000-row load's median, for the growth of the 20,000-row one in the same run.
double loadOf2000Rows = 0;

// The load's floor: the 2,000-row snapshot against the very requests it sends, replayed in the
// same batches with no reading logic between them, side by side in one run. The ratio is the
// figure to read (the goal is 1.1 or less); the milliseconds depend on the machine. The
// 20,000-row load beside it must grow linearly: "x2000" is its time over the 2,000-row load's
// of the same run (the goal is 11 or less).
void BM_AtSpiLoadAgainstItsRequests(benchmark::State& state) {
    Simulated simulated(int(state.range(0)));
    if (!simulated.error.isEmpty())
        return state.SkipWithError(simulated.error.toStdString().c_str());
    bench::Recording recording(simulated.atspi);
    Counting counting(recording);
    pelorin::XattrExtensionFlag flag;
    const pelorin::SCUI recorded(counting, flag);
    const pelorin::SCUI scui(simulated.atspi, flag);
    // A large library is still being built when the application registers: the recorded load
    // starts once a whole load is answered.
    const bool answering = pelorin::waitUntil(
        QStringLiteral("a whole load"),
        [&] {
            try {
                scui.snapshot();
                return true;
            } catch (const pelorin::SCError&) {
                return false;
            }
        },
        600000);
    if (!answering)
        return state.SkipWithError("the application never answered a whole load");
    const auto expected = recorded.snapshot(); // also warms both sides up
    std::vector<double> load, floor;
    const int rounds = state.range(0) > 2000 ? 3 : 5;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            pelorin::SCUI::Snapshot snapshot;
            load.push_back(millisecondsOf([&] { snapshot = scui.snapshot(); }));
            floor.push_back(millisecondsOf([&] { recording.replay(simulated.atspi); }));
            if (snapshot.films != expected.films)
                return state.SkipWithError("the snapshot changed between rounds");
        }
    }
    state.counters["films"] = double(expected.films.size());
    state.counters["requests"] = double(counting.requests);
    state.counters["load_ms"] = median(load);
    state.counters["floor_ms"] = median(floor);
    state.counters["load/floor"] = median(load) / median(floor);
    if (state.range(0) == 2000)
        loadOf2000Rows = median(load);
    else if (loadOf2000Rows > 0)
        state.counters["x2000"] = median(load) / loadOf2000Rows;
}
BENCHMARK(BM_AtSpiLoadAgainstItsRequests)
    ->Arg(2000)
    ->Arg(20000)
    ->ArgNames({"rows"})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One reading of the progress sheet while a transfer runs.
void BM_AtSpiTick(benchmark::State& state) {
    Simulated simulated(300, {QStringLiteral("--seconds"), QStringLiteral("600")});
    if (!simulated.error.isEmpty())
        return state.SkipWithError(simulated.error.toStdString().c_str());
    CountedReader reader(simulated.atspi);
    Counting& counting = reader.counting;
    const pelorin::SCUI& scui = reader.scui;
    startTransfer(scui);
    bool exists = false;
    for (auto _ : state) {
        counting.requests = 0;
        exists = scui.progress().exists;
    }
    state.counters["sheet"] = exists;
    state.counters["requests"] = double(counting.requests);
}
BENCHMARK(BM_AtSpiTick)
    ->Iterations(20)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One tick's reading of the progress sheet while a transfer runs, with this many document
// windows open beside the Team Library window: the program's reading (0), which reads the
// window Download was pressed in, or the reference (1), which reads every window. Read the
// growth against the row with 0 windows.
void BM_AtSpiTickWithDocuments(benchmark::State& state) {
    Simulated simulated(30, {QStringLiteral("--seconds"), QStringLiteral("600"),
                             QStringLiteral("--documents"), QString::number(state.range(0))});
    if (!simulated.error.isEmpty())
        return state.SkipWithError(simulated.error.toStdString().c_str());
    CountedReader reader(simulated.atspi);
    Counting& counting = reader.counting;
    const pelorin::SCUI& scui = reader.scui;
    const ax::Element window = startTransfer(scui);
    const bool reference = state.range(1) != 0;
    bool exists = false;
    int requests = 0;
    for (auto _ : state) {
        counting.requests = 0;
        exists = (reference ? scui.progress() : scui.progressIn(window)).exists;
        requests = counting.requests;
    }
    state.counters["sheet"] = exists;
    state.counters["windows"] = double(scui.windows().size());
    state.counters["requests"] = double(requests);
}
BENCHMARK(BM_AtSpiTickWithDocuments)
    ->ArgsProduct({{0, 50, 200, 500}, {0, 1}})
    ->ArgNames({"documents", "reference"})
    ->Iterations(10)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The program's resident memory after loading the library of the simulated application, which
// runs in a process of its own. The program is operated through its own window, over the bus.
double residentMegabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// The first element (of this role, when one is given) whose title passes the test.
std::optional<ax::Element> findTitled(ax::Platform& platform, const ax::Element& root,
                                      const std::function<bool(const QString&)>& test,
                                      const QString& wantedRole = {}) {
    std::vector<ax::Element> work{root};
    for (std::size_t next = 0; next < work.size() && next < 4000; ++next) {
        const auto read = platform.copyMultipleAttributeValues(
            work[next], {QStringLiteral("AXRole"), QStringLiteral("AXTitle")});
        const QString* role = ax::get<QString>(read[0].value);
        const QString* text = ax::get<QString>(read[1].value);
        if (role && text && (wantedRole.isEmpty() || *role == wantedRole) && test(*text))
            return work[next];
        const auto children = platform.copyAttributeValue(work[next], QStringLiteral("AXChildren"));
        if (const auto* list = ax::get<std::vector<ax::Element>>(children.value))
            work.insert(work.end(), list->begin(), list->end());
    }
    return std::nullopt;
}

void BM_AtSpiProgramMemory(benchmark::State& state) {
    Simulated simulated(int(state.range(0)));
    if (!simulated.error.isEmpty())
        return state.SkipWithError(simulated.error.toStdString().c_str());
    QProcess& program = simulated.session.launch(QStringLiteral(PELORIN_PROGRAM), {});
    const auto pid =
        AtSpiSession::waitForApplication(simulated.atspi, QStringLiteral("Pelorin"), 60000);
    if (pid == 0)
        return state.SkipWithError("the program never appeared");
    pumpFor(1000);
    const ax::Element app = simulated.atspi.applicationElement(pid);
    double idle = 0, loaded = 0;
    bool loadedSeen = false;
    for (auto _ : state) {
        idle = residentMegabytes(program.processId());
        const auto load = findTitled(
            simulated.atspi, app,
            [](const QString& t) { return t.contains(QStringLiteral("一覧を読み込む")); },
            QStringLiteral("AXButton"));
        if (!load)
            return state.SkipWithError("no load button");
        simulated.atspi.performAction(*load, QStringLiteral("AXPress"));
        const QString done = QStringLiteral("選択："); // a loaded item's check box
        loadedSeen = pelorin::waitUntil(
            QStringLiteral("the loaded list on the bus"),
            [&] {
                return findTitled(simulated.atspi, app,
                                  [&](const QString& t) { return t.startsWith(done); })
                    .has_value();
            },
            300000);
        pumpFor(2000);
        loaded = residentMegabytes(program.processId());
    }
    state.counters["rss_idle_MB"] = idle;
    state.counters["rss_loaded_MB"] = loaded;
    // 0 when the list never showed: the press did not start a load.
    state.counters["list_shown"] = loadedSeen;
}
BENCHMARK(BM_AtSpiProgramMemory)
    ->Arg(2000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
