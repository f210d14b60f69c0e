#include "QueueModel.h"
#include "SimLibrary.h"
#include "Sportscode.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pelorin;

namespace {

// Resident set size of this process in MiB, from the kernel's own account.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

bool loadOnce(QueueModel& model) {
    model.load();
    const QDeadlineTimer deadline(20000);
    while (model.loading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return model.loaded() && !model.loading();
}

// Memory over a long session: the demo library is shown afresh (its rows rebuilt) and loaded
// 200 times, as the program does; resident memory should stay flat after the first loads.
void BM_ResidentMemoryOver200Loads(benchmark::State& state) {
    constexpr int loads = 200;
    QTemporaryDir data, downloads;
    ManualClock clock;
    sim::Sportscode app(clock, downloads.path());
    XattrExtensionFlag flag;
    QueueModel model(SCUI(app.platform(), flag), clock, data.path());

    double afterFirst = 0, afterTen = 0, afterAll = 0;
    for (auto _ : state) {
        for (int i = 1; i <= loads; ++i) {
            app.load(sim::demoLibrary());
            if (!loadOnce(model)) {
                state.SkipWithError("a load failed");
                return;
            }
            if (i == 1)
                afterFirst = residentMiB();
            if (i == 10)
                afterTen = residentMiB();
        }
        afterAll = residentMiB();
    }
    state.counters["films"] = double(model.filmCount());
    state.counters["rss_after_1_MiB"] = afterFirst;
    state.counters["rss_after_10_MiB"] = afterTen;
    state.counters["rss_after_200_MiB"] = afterAll;
    state.counters["live_nodes"] = double(app.tree().size());
}

} // namespace

BENCHMARK(BM_ResidentMemoryOver200Loads)->Iterations(1)->Unit(benchmark::kMillisecond);
