// How long a port call lasts against an application that answers in time but slowly, and how
// long a halt and a quit wait for it: a fake application on a private bus answers each role
// late (the hostile peer of the AT-SPI tests).
#include "EventWait.h"
#include "ExtensionHider.h"
#include "FakeApplication.h"
#include "PrivateBus.h"
#include "QueueModelProbe.h"
#include "SCUI.h"
#include "atspi/AtSpiElement.h"
#include "atspi/AtSpiPlatform.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

constexpr uint roleApplication = 75, roleFrame = 23, rolePushButton = 43;
constexpr quint64 stateVisible = 1ull << 30;

// The fake application on a bus of its own, registered under `name`, with `count` push buttons
// under /app answering their roles `lateMs` late; `asked` counts those requests.
struct SlowPeer {
    PrivateBus bus;
    QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QDBusConnection peer{QString()};
    FakeApplication app;
    std::atomic<int> asked{0};
    std::vector<QString> paths;
    QString error;

    SlowPeer(const QString& name, int count, int lateMs) {
        if (!bus.started()) {
            error = bus.why();
            return;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        peer = bus.connect(QStringLiteral("peer"));
        peer.registerService(QStringLiteral("org.a11y.Bus"));
        peer.registerService(QStringLiteral("org.a11y.atspi.Registry"));
        app.setAccessibilityBus(bus.address());
        app.setRegistered({{peer.baseService(), QStringLiteral("/app")}});
        app.answer("/org/a11y/bus", "Get.IsEnabled",
                   [](const QDBusMessage& c) { return fake::variant(c, true); });
        QStringList children{QStringLiteral("/app/window")};
        app.setObject(QStringLiteral("/app/window"),
                      {roleFrame, QStringLiteral("Main"), {}, {}, stateVisible, {}});
        for (int i = 0; i < count; ++i) {
            const QString path = QStringLiteral("/app/slow") + QString::number(i);
            app.setObject(path, {rolePushButton, QStringLiteral("B"), {}, {}, stateVisible, {}});
            app.answer(
                path, "GetRole",
                [this](const QDBusMessage& c) {
                    ++asked;
                    return c.createReply(uint(rolePushButton));
                },
                lateMs);
            children.append(path);
            paths.push_back(path);
        }
        app.setObject(QStringLiteral("/app"), {roleApplication, name, {}, children, 0, {}});
        app.serve(peer);
    }
    ~SlowPeer() {
        if (!savedAddress.isNull())
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    }
};

double secondsSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// One batched read of the buttons' roles: 0.5 s time-out, each answered 400 ms late.
void BM_AtSpiSlowPeerBatch(benchmark::State& state) {
    SlowPeer slow(QStringLiteral("org.example.Slow"), int(state.range(0)), 400);
    if (!slow.error.isEmpty())
        return state.SkipWithError(slow.error.toStdString().c_str());
    ax::AtSpiPlatform platform;
    platform.setMessagingTimeout({}, 0.5);
    std::vector<ax::Element> buttons;
    for (const QString& path : slow.paths)
        buttons.push_back(ax::atspi::elementOf(&platform, {slow.peer.baseService(), path}));
    double answered = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto readings = platform.copyMultipleAttributeValuesOfEach(buttons, {"AXRole"});
        state.SetIterationTime(secondsSince(timer));
        answered = 0;
        for (const auto& reading : readings)
            answered += reading.front().code == ax::success;
    }
    state.counters["answered"] = answered;
}
BENCHMARK(BM_AtSpiSlowPeerBatch)->Arg(80)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A load whose batch of roles (200 children, each 600 ms late under the driver's 2 s time-out)
// is under way, then a halt (arg 0: until the driver thread is free) or a quit (arg 1: the
// model's destruction, which the program's quit waits for).
void BM_AtSpiSlowLoadStopped(benchmark::State& state) {
    SlowPeer slow(pelorin::SCUI::bundleID, 200, 600);
    if (!slow.error.isEmpty())
        return state.SkipWithError(slow.error.toStdString().c_str());
    ax::AtSpiPlatform platform;
    pelorin::XattrExtensionFlag flag;
    pelorin::SystemClock clock;
    QTemporaryDir data;
    for (auto _ : state) {
        auto model = std::make_unique<pelorin::QueueModel>(pelorin::SCUI(platform, flag), clock,
                                                           data.path());
        slow.asked = 0;
        model->load();
        if (!pelorin::waitUntil(
                QStringLiteral("the slow roles"), [&] { return slow.asked > 64; }, 60000))
            return state.SkipWithError("the load never reached the slow roles");
        QElapsedTimer timer;
        timer.start();
        if (state.range(0) == 0) {
            model->stop();
            pelorin::waitUntil(
                QStringLiteral("the driver thread"),
                [&] { return pelorin::pendingDriverCalls(*model) == 0; }, 600000);
            state.SetIterationTime(secondsSince(timer));
            model.reset();
        } else {
            model.reset();
            state.SetIterationTime(secondsSince(timer));
        }
    }
}
BENCHMARK(BM_AtSpiSlowLoadStopped)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("quit")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
