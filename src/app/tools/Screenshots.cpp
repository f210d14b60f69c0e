// Drives the program through its main states against the simulated Sportscode and writes
// one PNG of the window for each: pelorin-screenshots <folder>.
#include "Engine.h"
#include "FeedController.h"
#include "FreeSpace.h"
#include "Program.h"
#include "Sportscode.h"
#include "WindowDriving.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)

namespace {

using namespace pelorin;

class Camera {
public:
    explicit Camera(QString folder)
        : folder_(std::move(folder)) {}

    bool shoot(QQuickWindow* window, const QString& name) {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
        const bool ok = window->grabWindow().save(path);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
        return ok;
    }

private:
    QString folder_;
};

bool click(QQuickWindow* window, const QString& button) {
    QQuickItem* item = findItem(window->contentItem(), button);
    return item && QMetaObject::invokeMethod(item, "clicked");
}

// Allows the operation and loads the list, as a user's first two presses do.
bool loadList(QQuickWindow* window, QueueModel& model) {
    click(window, QStringLiteral("allowButton"));
    click(window, QStringLiteral("loadButton"));
    return waitUntil(
        "the list to load", [&] { return model.loaded(); }, 10000);
}

// Moves the keyboard focus `times` steps on with Tab from the search row's clear button, as a
// user would, each step once the focus has moved.
bool tabFromClearButton(QQuickWindow* window, int times) {
    findItem(window->contentItem(), QStringLiteral("clearButton"))
        ->forceActiveFocus(Qt::TabFocusReason);
    bool ok = true;
    for (int i = 0; i < times; ++i) {
        const QQuickItem* before = window->activeFocusItem();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QCoreApplication::sendEvent(window, &release);
        ok &= waitUntil(
            "the focus to move on", [&] { return window->activeFocusItem() != before; }, 2000);
    }
    return ok;
}

// Moves the clock a second at a time, each tick's driver calls back on the event loop before
// it moves on, until the run has ended (and waits for no resume).
bool runToEnd(ManualClock& clock, QueueModel& model) {
    for (int i = 0; (model.running() || model.resumeWaiting()) && i < 400; ++i) {
        clock.advance(1);
        model.tick();
        const QDeadlineTimer settled(100);
        while (!settled.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return waitUntil(
        "the run to end", [&] { return !model.running() && !model.resumeWaiting(); }, 10000);
}

// Everything up to a stopped run, on a manual clock so that a transfer is caught halfway.
bool tour(Camera& camera) {
    ManualClock clock;
    auto demo = sim::makeDemo(clock);
    const sim::Sportscode& sportscode = *demo;
    Program program(clock, std::move(demo));
    if (!program.show())
        return false;
    QQuickWindow* window = program.window();
    QueueModel& model = program.model();
    bool ok = camera.shoot(window, QStringLiteral("1-before-load"));

    ok &= loadList(window, model);
    const FilmList films = model.films();
    for (int i : {0, 2, 5, 8})
        model.select(films.at(i).id, true);
    model.setQuery(QStringLiteral("vs"));
    ok &= camera.shoot(window, QStringLiteral("2-loaded"));

    model.setQuery(QString());
    click(window, QStringLiteral("startButton"));
    ok &= waitUntil(
        "the run to start", [&] { return model.running() && !model.activeTitle().isEmpty(); },
        10000);
    double seconds = 4;
    for (const sim::Item& item : sportscode.items())
        if (item.title == model.activeTitle())
            seconds = item.seconds;
    // The clock moves only once Download is pressed, or the transfer would start after it.
    ok &= waitUntil(
        "the download to start",
        [&] {
            const FilmList now = model.films();
            return std::any_of(now.begin(), now.end(),
                               [](const Film& f) { return f.status == status::fetching; });
        },
        10000);
    clock.advance(seconds * 0.5);
    ok &= waitUntil(
        "the transfer to pass 40 %", [&] { return model.progress() >= 0.4; }, 10000);
    ok &= camera.shoot(window, QStringLiteral("3-running"));

    click(window, QStringLiteral("haltButton"));
    ok &= waitUntil(
        "the run to stop", [&] { return !model.running(); }, 10000);
    ok &= camera.shoot(window, QStringLiteral("4-stopped"));

    model.setQuery(QStringLiteral("該当しない検索語"));
    ok &= camera.shoot(window, QStringLiteral("5-no-match"));
    return ok;
}

// A start with an update framework that cannot work: its error line below the footer.
bool configurationError(Camera& camera) {
    ManualClock clock;
    MessageBoxPrompts* prompts = nullptr;
    auto factory = [&prompts](update::UpdaterDelegate& delegate) {
        update::FeedSettings settings = update::FeedSettings::fromBuild();
        settings.feed.clear();
        return std::make_unique<update::FeedController>(std::move(settings), delegate, *prompts);
    };
    Program program(clock, sim::makeDemo(clock), factory);
    prompts = &program.prompts();
    if (!program.show())
        return false;
    waitUntil(
        "the updater's configuration error",
        [&] { return program.shell().updater()->hasConfigurationError(); }, 2000);
    return camera.shoot(program.window(), QStringLiteral("6-configuration-error"));
}

// The window at its minimum size, 860 x 820 below its menu bar, with a 79-character team name,
// during a run: the name is cut short, and the list still shows three rows.
bool longTeamAtTheMinimumSize(Camera& camera) {
    ManualClock clock;
    auto demo = sim::makeDemo(clock);
    sim::Library library = sim::demoLibrary();
    library.team = QStringLiteral("Hakuto University Rugby Football Club — Reserves and Academy "
                                  "Development Squad");
    demo->load(library);
    Program program(clock, std::move(demo));
    if (!program.show())
        return false;
    QQuickWindow* window = program.window();
    window->resize(window->minimumSize());
    QueueModel& model = program.model();
    bool ok = loadList(window, model);
    const FilmList films = model.films();
    for (int i : {1, 3})
        model.select(films.at(i).id, true);
    click(window, QStringLiteral("startButton"));
    // Until Download has been pressed: the item reads 取得中, however fast the machine.
    ok &= waitUntil(
        "the download to start",
        [&] {
            const FilmList now = model.films();
            return model.running() && std::any_of(now.begin(), now.end(), [](const Film& f) {
                       return f.status == status::fetching;
                   });
        },
        10000);
    return ok && camera.shoot(window, QStringLiteral("7-long-team-minimum-size"));
}

// Keyboard focus on a row's check box, reached with Tab from the search row's buttons: the
// gold ring, and the list scrolled to keep the row in view.
bool rowFocus(Camera& camera) {
    ManualClock clock;
    Program program(clock, sim::makeDemo(clock));
    if (!program.show())
        return false;
    QQuickWindow* window = program.window();
    QueueModel& model = program.model();
    bool ok = loadList(window, model);
    ok &= tabFromClearButton(window, 6);
    return ok && camera.shoot(window, QStringLiteral("8-row-focus"));
}

// The connection check's dialog: every step passed over the demo library; and stopped at the
// table in an application that shows its library as a list, opened from the link that the load's
// stop offers.
bool diagnostics(Camera& camera) {
    ManualClock clock;
    const QTemporaryDir downloads;
    bool ok = true;
    for (const bool listLayout : {false, true}) {
        sim::Layout layout;
        if (listLayout)
            layout.tableRole = ax::role::list;
        auto sportscode = std::make_unique<sim::Sportscode>(clock, downloads.path(), layout);
        sportscode->load(sim::demoLibrary());
        Program program(clock, std::move(sportscode));
        if (!program.show())
            return false;
        QQuickWindow* window = program.window();
        QueueModel& model = program.model();
        click(window, QStringLiteral("loadButton"));
        ok &= waitUntil(
            "the load to end", [&] { return !model.loading(); }, 10000);
        if (listLayout) {
            QQuickItem* link = findItem(window->contentItem(), QStringLiteral("messageCheckLink"));
            ok &= link && link->isVisible() && QMetaObject::invokeMethod(link, "activated");
        } else {
            ok &= QMetaObject::invokeMethod(window, "openDiagnostics");
        }
        Diagnostics& diagnostics = *program.shell().diagnostics();
        ok &= waitUntil(
            "the check to end", [&] { return !diagnostics.busy(); }, 10000);
        ok &= camera.shoot(window, listLayout ? QStringLiteral("10-diagnostics-failed")
                                              : QStringLiteral("9-diagnostics-passed"));
    }
    return ok;
}

// A run stopped by Sportscode quitting, with 「停止後に自動で再開」 ticked in the footer: the
// stop's reason, and under it the line counting down to the next try.
bool waitingToResume(Camera& camera) {
    ManualClock clock;
    auto demo = sim::makeDemo(clock);
    sim::Sportscode& sportscode = *demo;
    Program program(clock, std::move(demo));
    if (!program.show())
        return false;
    QQuickWindow* window = program.window();
    QueueModel& model = program.model();
    model.setResumesAutomatically(true);
    bool ok = loadList(window, model);
    const FilmList films = model.films();
    for (int i : {0, 2, 5})
        model.select(films.at(i).id, true);
    click(window, QStringLiteral("startButton"));
    ok &= waitUntil(
        "the run to start", [&] { return model.running() && !model.activeTitle().isEmpty(); },
        10000);
    clock.advance(1);
    sportscode.quit();
    model.tick();
    ok &= waitUntil(
        "the run to wait", [&] { return model.resumeWaiting(); }, 10000);
    clock.advance(3);
    model.tick();
    ok &= camera.shoot(window, QStringLiteral("11-waiting-to-resume"));
    // Sportscode back: the run starts again by itself and ends, the interrupted item left.
    sportscode.launch();
    clock.advance(15);
    ok &= runToEnd(clock, model);
    ok &= camera.shoot(window, QStringLiteral("16-resumed-run-finished"));
    model.setResumesAutomatically(false); // the later pictures show the footer as it comes
    return ok;
}

// Free space as the picture needs it, whatever the disk holds.
class FixedFreeSpace final : public FreeSpace {
public:
    explicit FixedFreeSpace(qint64 bytes)
        : bytes_(bytes) {}
    std::optional<qint64> available(const QString&) const override { return bytes_; }

private:
    qint64 bytes_;
};

// A data folder of its own for one picture, so that no list an earlier one left shows in it.
class OwnDataFolder {
public:
    OwnDataFolder()
        : before_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", folder_.path().toUtf8());
    }
    ~OwnDataFolder() { qputenv("XDG_DATA_HOME", before_); }
    OwnDataFolder(const OwnDataFolder&) = delete;
    OwnDataFolder& operator=(const OwnDataFolder&) = delete;

private:
    QTemporaryDir folder_;
    QByteArray before_;
};

// Loads the demo library, ticks the items at `indexes` and starts the run.
bool startRun(Program& program, const std::vector<int>& indexes) {
    QQuickWindow* window = program.window();
    QueueModel& model = program.model();
    bool ok = loadList(window, model);
    const FilmList films = model.films();
    for (int i : indexes)
        model.select(films.at(i).id, true);
    click(window, QStringLiteral("startButton"));
    ok &= waitUntil(
        "the download to start",
        [&] {
            const FilmList now = model.films();
            return model.running() && std::any_of(now.begin(), now.end(), [](const Film& f) {
                       return f.status == status::fetching;
                   });
        },
        10000);
    return ok;
}

std::unique_ptr<sim::Sportscode> demoOf(const Clock& clock, double seconds) {
    auto demo = sim::makeDemo(clock);
    sim::Library library = sim::demoLibrary();
    for (sim::Item& item : library.items)
        item.seconds = seconds;
    demo->load(library);
    return demo;
}

// Three items of four minutes each, the first one under way: the time left under the message.
bool timeLeft(Camera& camera) {
    const OwnDataFolder data;
    ManualClock clock;
    Program program(clock, demoOf(clock, 240));
    if (!program.show())
        return false;
    QueueModel& model = program.model();
    bool ok = startRun(program, {0, 2, 5});
    // Each reading on a later moment of the clock, as the run's timer would make them.
    for (int reading = 0; reading < 12 && ok; ++reading) {
        const double before = model.progress();
        clock.advance(1.5);
        ok &= waitUntil(
            "the next reading", [&] { return model.progress() > before; }, 10000);
    }
    ok &= waitUntil(
        "the time left", [&] { return !model.timeLeft().isEmpty(); }, 10000);
    return ok && camera.shoot(program.window(), QStringLiteral("13-time-left"));
}

// The first item saved, then too little room on its volume for the second: the run stops
// before pressing Download.
bool diskFull(Camera& camera) {
    const OwnDataFolder data;
    ManualClock clock;
    Program program(clock, demoOf(clock, 3));
    if (!program.show())
        return false;
    const FixedFreeSpace room(1'234'567'890);
    QueueModel& model = program.model();
    model.setFreeSpace(&room);
    bool ok = startRun(program, {1, 3});
    // The clock moves 1.5 s at a time, each step once the run's timer has acted on the last.
    for (int step = 0; step < 40 && model.running(); ++step) {
        const auto seen = std::make_pair(model.message(), model.progress());
        clock.advance(1.5);
        waitUntil(
            "the run to move on",
            [&] {
                return !model.running() ||
                       std::make_pair(model.message(), model.progress()) != seen;
            },
            5000);
    }
    ok &= !model.running();
    model.setFreeSpace(nullptr);
    return ok && camera.shoot(program.window(), QStringLiteral("14-disk-full"));
}

// Three items saved: each row offers its file (「フォルダを開く」, reached by Tab here), and the
// one whose file was deleted since says so.
bool savedFiles(Camera& camera) {
    ManualClock clock;
    Program program(clock, sim::makeDemo(clock));
    if (!program.show())
        return false;
    QQuickWindow* window = program.window();
    QueueModel& model = program.model();
    bool ok = loadList(window, model);
    const FilmList films = model.films();
    const QStringList ids = {films.at(0).id, films.at(1).id, films.at(3).id};
    for (const QString& id : ids)
        model.select(id, true);
    click(window, QStringLiteral("startButton"));
    ok &= waitUntil(
        "the run to start", [&] { return model.running(); }, 10000);
    ok &= runToEnd(clock, model);
    model.waitUntilSaved();
    ok &= waitUntil(
        "the record to show the files",
        [&] { return !model.record().saved(ids[2]).path.isEmpty(); }, 5000);
    QFile::remove(model.record().saved(ids[1]).path);
    model.record().setMissing(ids[1], true);
    ok &= tabFromClearButton(window, 2); // the first row's box, then its link
    return ok && camera.shoot(window, QStringLiteral("12-saved-files"));
}

// A laptop's screen: 1440 x 900 less a 24-point menu bar and a 56-point Dock leaves the window
// 820 points of height. A run of the titles with ":" and "/" to its end, the list searched for
// ":" to show them saved.
bool laptop(Camera& camera) {
    ManualClock clock;
    Program program(clock, sim::makeDemo(clock));
    if (!program.show())
        return false;
    QQuickWindow* window = program.window();
    window->resize(1440, window->minimumHeight());
    QueueModel& model = program.model();
    bool ok = loadList(window, model);
    for (const Film& f : model.films())
        if (f.title.contains(u':') || f.title.contains(u'/'))
            model.select(f.id, true);
    click(window, QStringLiteral("startButton"));
    ok &= waitUntil(
        "the run to start", [&] { return model.running(); }, 10000);
    ok &= runToEnd(clock, model);
    model.setQuery(QStringLiteral(":"));
    return ok && camera.shoot(window, QStringLiteral("15-laptop-colon-titles-saved"));
}

} // namespace

int main(int argc, char** argv) {
    // Its own data folder: the saved list and the simulator's files stay out of the user's.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    prepareStyle();
    installQtTranslations();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    Camera camera(folder);
    // Each state on its own: one that fails still lets the others be shot.
    bool ok = tour(camera);
    for (bool (*shoot)(Camera&) :
         {configurationError, longTeamAtTheMinimumSize, rowFocus, diagnostics, waitingToResume,
          savedFiles, timeLeft, diskFull, laptop})
        ok &= shoot(camera);
    return ok ? 0 : 1;
}
