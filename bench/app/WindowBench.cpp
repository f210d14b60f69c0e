// The window's figures, rendered offscreen by the software renderer:
//   FirstFrame    time from process start to the window's first frame (demo library)
//   Memory10k     resident memory once 10,000 items are loaded and shown
//   ScrollFrame   time of one frame while the 10,000-item list scrolls
#include "Engine.h"
#include "Program.h"
#include "Sportscode.h"
#include "WindowDriving.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)

namespace {

using namespace pelorin;

// Seconds since this process started, as the kernel counts it.
double secondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double started = fields.at(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    return uptime.readAll().split(' ').at(0).toDouble() - started;
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const double pages = statm.readAll().split(' ').at(1).toDouble();
    return pages * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool waitForFrame(QQuickWindow* window) {
    bool drawn = false;
    const QMetaObject::Connection frames =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; });
    window->update();
    const bool ok = waitUntil(
        "a frame", [&] { return drawn; }, 10000);
    QObject::disconnect(frames);
    return ok;
}

// Runs first, so that nothing else has warmed the engine.
void FirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const SystemClock clock;
        Program program(clock, sim::makeDemo(clock));
        if (!program.show() || !waitForFrame(program.window())) {
            state.SkipWithError("no frame");
            return;
        }
        const double seconds = secondsSinceProcessStart();
        state.SetIterationTime(seconds);
        state.counters["first_frame_ms"] = seconds * 1000;
    }
}
BENCHMARK(FirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A library of 10,000 items, loaded into the window.
class TenThousand {
public:
    TenThousand()
        : program_(clock_, makeSimulator()) {}

    bool ready() {
        if (!program_.show())
            return false;
        QueueModel& model = program_.model();
        model.load();
        return waitUntil(
                   "the list to load", [&] { return model.loaded(); }, 120000) &&
               waitForFrame(program_.window());
    }
    Program& program() { return program_; }

private:
    std::unique_ptr<sim::Sportscode> makeSimulator() {
        auto simulator = std::make_unique<sim::Sportscode>(clock_, folder_.path());
        sim::Library library;
        library.team = QStringLiteral("Bench RFC");
        for (int i = 0; i < 10000; ++i)
            library.items.emplace_back(QStringLiteral("試合映像 %1 vs Team %2").arg(i).arg(i % 97),
                                       QStringLiteral("2024/%1/%2")
                                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                       i % 5 ? QStringLiteral("映像")
                                             : QStringLiteral("プレイリスト"));
        simulator->load(library);
        return simulator;
    }

    ManualClock clock_;
    QTemporaryDir folder_;
    Program program_;
};

void Memory10k(benchmark::State& state) {
    for (auto _ : state) {
        const double before = residentMegabytes();
        TenThousand bench;
        // The simulated application's own 10,000 rows live in this process too; on the
        // desktop they are another program's.
        state.counters["rss_before_window_mb"] = residentMegabytes();
        if (!bench.ready()) {
            state.SkipWithError("the list did not load");
            return;
        }
        state.counters["rss_mb"] = residentMegabytes();
        state.counters["rss_growth_mb"] = residentMegabytes() - before;
        state.counters["items"] = bench.program().model().filmCount();
    }
}
BENCHMARK(Memory10k)->Iterations(1)->Unit(benchmark::kMillisecond);

void ScrollFrame(benchmark::State& state) {
    TenThousand bench;
    if (!bench.ready()) {
        state.SkipWithError("the list did not load");
        return;
    }
    QQuickWindow* window = bench.program().window();
    QQuickItem* list = findItem(window->contentItem(), QStringLiteral("itemList"));
    const double end = list->property("contentHeight").toDouble() - list->height();
    double y = 0;
    for (auto _ : state) {
        y += 53; // a little more than a row per frame, so new rows come in every frame
        if (y > end)
            y = 0;
        list->setProperty("contentY", y);
        benchmark::DoNotOptimize(window->grabWindow());
    }
}
BENCHMARK(ScrollFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    prepareStyle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
