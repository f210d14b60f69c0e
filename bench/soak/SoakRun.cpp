// One long run of the program against the simulated application over AT-SPI, sampled as it goes.
// The program is built as it runs on the desktop (model, driver, AT-SPI backend, window and
// updater) inside this process, so the figures of "pelorin" are this process's; the run is
// driven through the model, as the window's buttons would drive it. See scripts/soak.
#include "AtSpiSession.h"
#include "CountingPlatform.h"
#include "Engine.h"
#include "EventWait.h"
#include "FileName.h"
#include "ProcessFigures.h"
#include "Program.h"
#include "QueueModelProbe.h"
#include "Sportscode.h"
#include "TextRules.h"
#include "atspi/AtSpiPlatform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <csignal>
#include <cstdio>
#include <random>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)

namespace {

using namespace pelorin;

struct Options {
    int items = 1000;
    bool closing = false;
    // The footer's 「停止後に自動で再開」: the run starts again by itself, and the soak never does.
    bool resume = false;
    double seconds = 0.5; // each transfer
    int every = 50;       // items between samples
    int fewestBetweenFaults = 120, mostBetweenFaults = 280;
    unsigned seed = 25;
    QString csv;
    QString simulator = QStringLiteral(SIM_PROGRAM); // another build of it, for comparing
};

// The application stops answering for 10 s. A request's time-out and its one retry take 4 s,
// so the run's next request fails and stops it even when it began late in the freeze (a freeze
// of 5 s is ridden out by a request that begins more than a second into it).
constexpr qint64 frozenFor = 10000;

struct Sample {
    int items = 0;
    double minutes = 0;
    bench::ProcessFigures program, simulator;
    int tickRequests = -1;
    double tickMs = -1;
    int referenceRequests = -1;
    int documents = -1;
    int stops = 0;
    int resumes = 0;
};

// Runs the event loop for this long without spinning.
void wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

int countOf(const QueueModel& model, const QString& status) {
    int count = 0;
    for (const Film& film : model.films())
        count += film.status == status;
    return count;
}

int finishedCount(const QueueModel& model) {
    return countOf(model, status::finished);
}

class Soak {
public:
    Soak(const Options& options, qint64 simulator, ax::Platform& probe, QueueModel& model,
         QDir downloads)
        : options_(options)
        , simulator_(simulator)
        , downloads_(std::move(downloads))
        , probe_(probe)
        , model_(model)
        , random_(options.seed) {
        nextFault_ = betweenFaults();
    }

    // 0 when every item was saved.
    int run();

private:
    int betweenFaults() {
        return std::uniform_int_distribution<int>(options_.fewestBetweenFaults,
                                                  options_.mostBetweenFaults)(random_);
    }
    void step();
    void injectFault(int done);
    void restart();
    bool endedForGood() const;
    int result() const;
    void recover();
    void closeWindowsOf(const SCUI& reader, const QString& title);
    Sample sample(int done);
    void print(const Sample& s);
    void summarise() const;

    Options options_;
    qint64 simulator_;
    QDir downloads_;
    ax::Platform& probe_;
    XattrExtensionFlag flag_; // the readers here hide nothing; a reader needs one all the same
    QueueModel& model_;
    std::mt19937 random_;
    QElapsedTimer clock_, sinceTick_, stoppedFor_;
    int nextSample_ = 0, nextFault_ = 0;
    bool stopped_ = false; // the simulator is held by SIGSTOP
    bool waited_ = false;  // the model was waiting to resume at the last step
    QStringList stops_;
    std::vector<Sample> samples_;
    std::unique_ptr<QFile> csv_;
};

int Soak::run() {
    if (!options_.csv.isEmpty()) {
        csv_ = std::make_unique<QFile>(options_.csv);
        if (!csv_->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return std::fprintf(stderr, "cannot write %s\n", qPrintable(options_.csv)), 1;
        csv_->write("items,minutes,pelorin_mb,sim_mb,pelorin_fds,sim_fds,pelorin_threads,"
                    "sim_threads,tick_requests,tick_ms,reference_requests,documents,stops,"
                    "resumes\n");
    }
    std::printf("%6s %6s %9s %9s %5s %5s %5s %5s %6s %8s %7s %5s %5s %5s\n", "items", "min",
                "pel_MB", "sim_MB", "p_fd", "s_fd", "p_thr", "s_thr", "tick_r", "tick_ms", "ref_r",
                "docs", "stops", "res");
    clock_.start();
    sinceTick_.start();
    model_.start();
    while (model_.runEnd() != QueueModel::RunEnd::done) {
        if (clock_.elapsed() > qint64(options_.items) * 20000)
            return std::fprintf(stderr, "the soak took too long\n"), 1;
        if (stops_.size() > options_.items / 20 + 10)
            return std::fprintf(stderr, "too many stops: %s\n", qPrintable(stops_.last())), 1;
        if (options_.resume && endedForGood())
            return std::fprintf(stderr, "the run stopped and did not resume: %s\n",
                                qPrintable(model_.message())),
                   1;
        step();
    }
    print(sample(finishedCount(model_)));
    summarise();
    return result();
}

// Stopped, and neither running, starting nor waiting to start again.
bool Soak::endedForGood() const {
    return !stopped_ && !model_.running() && !model_.starting() && !model_.resumeWaiting() &&
           pendingDriverCalls(model_) == 0 && model_.runEnd() != QueueModel::RunEnd::done;
}

// Every item saved; with the run resuming by itself, the items its stops interrupted are left
// to be checked, and every item's file is there once: none was downloaded twice.
int Soak::result() const {
    const int finished = finishedCount(model_);
    if (!options_.resume)
        return finished == options_.items ? 0 : 1;
    const int interrupted = countOf(model_, status::needsCheck);
    const auto files = downloads_.entryList(QDir::Files).size();
    std::printf("resumes %d: %d items finished, %d interrupted and left to check, %lld files "
                "saved, %.1f min\n",
                model_.resumes(), finished, interrupted, qlonglong(files),
                double(clock_.elapsed()) / 60000);
    return finished + interrupted == options_.items && files == options_.items ? 0 : 1;
}

// The program's own timer ticks every 1.5 s; ticking every 250 ms as well (a tick is refused
// while one is under way) lets 1,000 items pass in well under an hour.
void Soak::step() {
    wait(50);
    if (sinceTick_.elapsed() >= 250) {
        model_.tick();
        sinceTick_.restart();
    }
    if (stopped_ && stoppedFor_.elapsed() >= frozenFor) {
        ::kill(pid_t(simulator_), SIGCONT);
        stopped_ = false;
    }
    const int done = finishedCount(model_);
    if (!stopped_ && done >= nextSample_) {
        print(sample(done));
        nextSample_ += options_.every;
    }
    if (!stopped_ && model_.running() && done >= nextFault_)
        injectFault(done);
    if (options_.resume) {
        const bool waiting = model_.resumeWaiting();
        if (waiting && !waited_) {
            stops_ << model_.message();
            std::printf("  stop %lld at %d items: %s; waiting to resume\n",
                        qlonglong(stops_.size()), finishedCount(model_),
                        qPrintable(model_.message()));
            std::fflush(stdout);
        }
        if (!waiting && waited_ && model_.running()) {
            std::printf("  resumed (%d) at %.1f min\n", model_.resumes(),
                        double(clock_.elapsed()) / 60000);
            std::fflush(stdout);
        }
        waited_ = waiting;
        return;
    }
    if (!stopped_ && !model_.running() && !model_.starting() && pendingDriverCalls(model_) == 0 &&
        model_.runEnd() != QueueModel::RunEnd::done)
        restart();
}

void Soak::injectFault(int done) {
    std::printf("  fault at %d items: the application stops answering for %lld s\n", done,
                frozenFor / 1000);
    std::fflush(stdout);
    ::kill(pid_t(simulator_), SIGSTOP);
    stopped_ = true;
    stoppedFor_.start();
    nextFault_ = done + betweenFaults();
}

void Soak::restart() {
    stops_ << model_.message();
    std::printf("  stop %lld at %d items: %s\n", qlonglong(stops_.size()), finishedCount(model_),
                qPrintable(model_.message()));
    std::fflush(stdout);
    recover();
    model_.start();
    waitUntil(QStringLiteral("the run to start again"), [&] { return !model_.starting(); });
}

// As the user would after a stop: let a transfer left under way end with its open control, and
// close the window of the item that was stopped, which would hide its file from the next try.
void Soak::recover() {
    const SCUI reader(probe_, flag_);
    for (QElapsedTimer waited; !waited.isValid() || !waited.hasExpired(120000); wait(200)) {
        if (!waited.isValid())
            waited.start();
        try {
            const SCUI::Progress sheet = reader.progress();
            if (!sheet.exists && !sheet.alert)
                break;
            if (sheet.open)
                reader.press(*sheet.open);
        } catch (const Error& e) {
            std::fprintf(stderr, "  recovering: %s\n", qPrintable(e.description()));
        }
    }
    for (const Film& film : model_.films())
        if (film.selected && film.status == status::needsCheck)
            closeWindowsOf(reader, film.title);
}

void Soak::closeWindowsOf(const SCUI& reader, const QString& title) {
    try {
        for (const ax::Element& window : reader.windows())
            for (const QUrl& url : reader.documentURLsOf(window)) {
                QString name = deletingPathExtension(QFileInfo(url.toLocalFile()).fileName());
                name.replace(u':', u'/');
                if (normalizedLibraryTitle(name) != normalizedLibraryTitle(title))
                    continue;
                const ax::Value button = reader.attribute(window, ax::attr::closeButton);
                if (const auto* close = std::get_if<ax::Element>(&button))
                    reader.press(*close);
            }
    } catch (const Error& e) {
        std::fprintf(stderr, "  closing %s: %s\n", qPrintable(title), qPrintable(e.description()));
    }
}

// The tick's reading is made here, through a counting port, as the program's tick makes it; the
// reference reads every window.
Sample Soak::sample(int done) {
    Sample s;
    s.items = done;
    s.minutes = double(clock_.elapsed()) / 60000;
    s.program = bench::ProcessFigures::of(QCoreApplication::applicationPid());
    s.simulator = bench::ProcessFigures::of(simulator_);
    s.stops = int(stops_.size());
    s.resumes = model_.resumes();
    bench::Counting counting(probe_);
    const SCUI reader(counting, flag_);
    try {
        const ax::Element window = reader.library();
        counting.requests = 0;
        QElapsedTimer timer;
        timer.start();
        reader.progressIn(window);
        s.tickMs = double(timer.nsecsElapsed()) / 1e6;
        s.tickRequests = counting.requests;
        counting.requests = 0;
        reader.progress();
        s.referenceRequests = counting.requests;
        s.documents = int(reader.windows().size()) - 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "  sampling: %s\n", qPrintable(e.description()));
    }
    samples_.push_back(s);
    return s;
}

void Soak::print(const Sample& s) {
    std::printf("%6d %6.1f %9.1f %9.1f %5d %5d %5d %5d %6d %8.2f %7d %5d %5d %5d\n", s.items,
                s.minutes, s.program.residentMB, s.simulator.residentMB, s.program.descriptors,
                s.simulator.descriptors, s.program.threads, s.simulator.threads, s.tickRequests,
                s.tickMs, s.referenceRequests, s.documents, s.stops, s.resumes);
    std::fflush(stdout);
    if (csv_) {
        csv_->write(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14\n")
                        .arg(s.items)
                        .arg(s.minutes, 0, 'f', 2)
                        .arg(s.program.residentMB, 0, 'f', 1)
                        .arg(s.simulator.residentMB, 0, 'f', 1)
                        .arg(s.program.descriptors)
                        .arg(s.simulator.descriptors)
                        .arg(s.program.threads)
                        .arg(s.simulator.threads)
                        .arg(s.tickRequests)
                        .arg(s.tickMs, 0, 'f', 2)
                        .arg(s.referenceRequests)
                        .arg(s.documents)
                        .arg(s.stops)
                        .arg(s.resumes)
                        .toUtf8());
        csv_->flush();
    }
}

// Growth is counted from the first sample at 100 items or more to the largest value after it.
void Soak::summarise() const {
    const auto from = std::find_if(samples_.begin(), samples_.end(),
                                   [](const Sample& s) { return s.items >= 100; });
    if (from == samples_.end())
        return;
    double program = 0, simulator = 0;
    int fewest[4] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, most[4] = {0, 0, 0, 0};
    for (auto s = from; s != samples_.end(); ++s) {
        program = std::max(program, s->program.residentMB);
        simulator = std::max(simulator, s->simulator.residentMB);
        const int values[4] = {s->program.descriptors, s->program.threads, s->tickRequests,
                               s->simulator.threads};
        for (int i = 0; i < 4; ++i) {
            fewest[i] = std::min(fewest[i], values[i]);
            most[i] = std::max(most[i], values[i]);
        }
    }
    std::printf("after %d items: pelorin RSS %.1f -> max %.1f MB (%+.1f %%), sportscode-sim RSS "
                "%.1f -> max %.1f MB (%+.1f %%)\n",
                from->items, from->program.residentMB, program,
                100 * (program / from->program.residentMB - 1), from->simulator.residentMB,
                simulator, 100 * (simulator / from->simulator.residentMB - 1));
    std::printf("pelorin fds %d..%d, threads %d..%d; tick requests %d..%d; sim threads %d..%d; "
                "stops %lld\n",
                fewest[0], most[0], fewest[1], most[1], fewest[2], most[2], fewest[3], most[3],
                qlonglong(stops_.size()));
}

std::optional<Options> parse(const QStringList& arguments) {
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool more = i + 1 < arguments.size();
        if (a == QLatin1String("--closing"))
            options.closing = true;
        else if (a == QLatin1String("--resume"))
            options.resume = true;
        else if (a == QLatin1String("--seconds") && more)
            options.seconds = arguments[++i].toDouble();
        else if (a == QLatin1String("--every") && more)
            options.every = std::max(1, arguments[++i].toInt());
        else if (a == QLatin1String("--faults-every") && more)
            options.fewestBetweenFaults = options.mostBetweenFaults =
                std::max(1, arguments[++i].toInt());
        else if (a == QLatin1String("--seed") && more)
            options.seed = arguments[++i].toUInt();
        else if (a == QLatin1String("--csv") && more)
            options.csv = arguments[++i];
        else if (a == QLatin1String("--simulator") && more)
            options.simulator = arguments[++i];
        else if (a.toInt() > 0)
            options.items = a.toInt();
        else
            return std::nullopt;
    }
    return options;
}

int soak(const Options& options) {
    AtSpiSession session;
    if (const QString missing = session.start(); !missing.isEmpty())
        return std::fprintf(stderr, "no AT-SPI session: %s\n", qPrintable(missing)), 77;
    QTemporaryDir downloads;
    ax::AtSpiPlatform probe;
    probe.promptForTrust();
    QProcess& simulator = session.launch(
        options.simulator, {QStringLiteral("--downloads"), downloads.path(),
                            QStringLiteral("--items"), QString::number(options.items),
                            QStringLiteral("--seconds"), QString::number(options.seconds)});
    if (AtSpiSession::waitForApplication(probe, sim::bundleID, 60000) == 0)
        return std::fprintf(stderr, "the simulated application never appeared\n"), 1;

    const SystemClock clock;
    Program program(clock, std::make_unique<ax::AtSpiPlatform>());
    if (!program.show())
        return std::fprintf(stderr, "the window did not load\n"), 1;
    QueueModel& model = program.model();
    model.setClosesDocuments(options.closing);
    model.setResumesAutomatically(options.resume);
    model.load();
    waitUntil(
        QStringLiteral("the list"), [&] { return !model.loading(); }, 600000);
    model.selectVisible(true);
    if (model.selectedCount() != options.items)
        return std::fprintf(stderr, "%d items ticked: %s\n", model.selectedCount(),
                            qPrintable(model.message())),
               1;
    std::printf("%d items, %.2f s per transfer, closing %s, resuming %s, seed %u\n", options.items,
                options.seconds, options.closing ? "on" : "off", options.resume ? "on" : "off",
                options.seed);
    return Soak(options, simulator.processId(), probe, model, QDir(downloads.path())).run();
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    prepareStyle();
    const auto options = parse(QApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "soak_run [items] [--closing] [--resume] [--seconds S] [--every N] "
                             "[--faults-every N] [--seed N] "
                             "[--csv FILE] [--simulator PROGRAM]\n");
        return 2;
    }
    return soak(*options);
}
