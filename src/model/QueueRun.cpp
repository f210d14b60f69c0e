#include "QueueModel.h"
#include "QueueTexts.h"

namespace pelorin {
namespace {

constexpr int tickIntervalMs = 1500;

} // namespace

// start() reads Sportscode on the driver thread; until its checks come back, `starting` refuses
// a second start and a load as `running` would.
void QueueModel::start() {
    endWaiting();
    startRun();
}

void QueueModel::startRun() {
    if (!run_.allows(RunState::Event::startBegins) || installing() || !loaded_ ||
        selectedCount() == 0) {
        // Refused before it began: a start under way, if any, goes on.
        if (wait_.state() == ResumeWait::State::starting)
            resumeTryFailed();
        return;
    }
    beginStarting();
    const auto refuse = [this](const QString& reason) { startRefused(SCError(reason)); };
    const auto failed = [this](const SCError& error) { startRefused(error); };
    call([](const SCUI& d) { return d.team(d.library()); },
         [this, refuse, failed](const QString& shownTeam) {
             if (!canonicallyEqual(shownTeam, team_))
                 return refuse(texts::reloadList);
             call([](const SCUI& d) { return d.progress(); },
                  [this, refuse](const SCUI::Progress& sheet) {
                      if (sheet.exists || sheet.alert)
                          return refuse(texts::closeSheetsFirst);
                      if (installing()) // an update began to install meanwhile
                          return refuse({});
                      beginRun();
                  },
                  failed, Ticks::allowed);
         },
         failed, Ticks::allowed);
}

void QueueModel::beginRun() {
    endStarting();
    // A run that starts again by itself never presses an item its stops interrupted.
    const bool resumed = wait_.state() == ResumeWait::State::starting;
    if (resumed)
        resume_.resumed();
    else
        resume_.reset();
    timeLeft_.reset();
    diskRoom_.runBegins();
    queue_.clear();
    for (const Film& f : std::as_const(films_))
        if (f.selected && !resume_.interrupted().contains(idKey(f.id)))
            queue_.append(f.id);
    // Each queued item's status as status() would set it, with one save and one notification.
    const auto firsts = firstIndexes();
    for (const QString& id : std::as_const(queue_))
        films_[firsts.value(idKey(id))].status = status::queued;
    if (!queue_.isEmpty()) {
        filmsEdited();
        persist();
    }
    setRunEnd(RunEnd::none);
    beginRunning();
    // The wait ends after `running` rises: whoever follows the run never sees it idle between
    // the wait and the run that ends it.
    if (resumed)
        moveWait(ResumeWait::Event::resumed);
    else
        showResumeNotice();
    setStopAfterCurrent(false);
    startTimer();
    next();
}

void QueueModel::next() {
    if (stopAfterCurrent_ || queue_.isEmpty()) {
        stopTimer();
        setRunEnd(stopAfterCurrent_ ? RunEnd::stoppedAfterCurrent : RunEnd::done);
        endRunning();
        item_.end();
        setMessage(stopAfterCurrent_ ? texts::stoppedAfterCurrent : finishedMessage());
        return;
    }
    const QString id = queue_.takeFirst();
    const Film* film = first(id);
    if (!film) {
        halt(texts::itemMissing);
        return;
    }
    const auto stop = [this](const SCError& error) { halt(error); };
    struct Ahead {
        SCUI::Progress sheet;
        std::optional<qint64> room; // none: not read
    };
    // The library window the ticks watch, once a download has found it: reading it alone
    // does not grow with the document windows that pile up beside it. A full disk stops the
    // run before the press, with the item still queued.
    call(
        [window = item_.libraryWindow(), space = freeSpace_,
         folder = diskRoom_.folder()](const SCUI& d) {
            Ahead ahead{d.progressIn(window.isNull() ? d.library() : window), std::nullopt};
            if (space && !folder.isEmpty())
                ahead.room = space->available(folder);
            return ahead;
        },
        [this, id, item = *film](const Ahead& ahead) {
            if (ahead.sheet.exists || ahead.sheet.alert)
                return halt(texts::sheetStillOpen);
            if (const auto reason = diskRoom_.shortage(ahead.room))
                return halt(*reason);
            prepare(id, item);
            noteOpenDocuments(id, item);
        },
        stop);
}

// Every item saved reads as the design says; otherwise how many ticked items are left (saved
// items are unticked), and, on a line of its own, how often the run started again by itself.
QString QueueModel::finishedMessage() const {
    const int left = selectedCount();
    QString text = left == 0 ? texts::allFinished : texts::finishedWithLeft.arg(left);
    if (resume_.resumes() > 0)
        text += u'\n' + texts::resumedTimes.arg(resume_.resumes());
    return text;
}

// The windows are read before the press only when the item's window is to be closed: whichever
// shows the file afterwards and is not among them is the one this download opened.
void QueueModel::noteOpenDocuments(const QString& id, const Film& item) {
    using Open = std::pair<SCUI::UrlSet, std::optional<SCUI::Elements>>;
    call(
        [closing = closesDocuments_](const SCUI& d) {
            std::optional<SCUI::Elements> windows;
            if (closing)
                windows = d.windows();
            return Open{d.documentURLs(), std::move(windows)};
        },
        [this, id, item](const Open& open) {
            item_.documentsOpen(open.first, open.second);
            pressDownload(id, item);
        },
        [this](const SCError& error) { halt(error); });
}

void QueueModel::pressDownload(const QString& id, const Film& item) {
    // Whether the press was sent, told back with a failure: only then may the item be under way.
    auto sent = std::make_shared<std::atomic<bool>>(false);
    call(
        [this, item, team = team_, saved = writer_->newest(), generation = generation_.load(),
         sent](const SCUI& d) {
            // Download is pressed only once the lists handed over before it are on disk,
            // where the item shows queued: a crash from the press on restores it as
            // interrupted, and the items before it as they ended. A stop during the wait
            // presses nothing.
            writer_->waitFor(saved);
            if (generation != generation_)
                return SCUI::Started();
            return d.start(item, team, [&sent] { *sent = true; });
        },
        [this, id](const SCUI::Started& started) {
            item_.pressed(started, clock_.now());
            status(id, status::fetching);
            setMessage(texts::waitingForStart);
        },
        [this, sent](const SCError& error) {
            item_.pressFailed(*sent);
            halt(error);
        });
}

void QueueModel::prepare(const QString& id, const Film& item) {
    item_.begin(id, clock_.now());
    setActiveTitle(item.title);
    setProgress(0);
    run_.apply(RunState::Event::itemBegins);
    timeLeft_.itemBegins(item_.began());
    showTimeLeft();
}

void QueueModel::stop() {
    endWaiting();
    halt(SCError(texts::userStop), RunEnd::stoppedByUser);
}

void QueueModel::halt(const QString& reason) {
    halt(SCError(reason), RunEnd::stoppedByFault);
}

void QueueModel::halt(const SCError& error) {
    halt(error, RunEnd::stoppedByFault);
}

// Takes effect at once, also while a driver call is under way: that call is cancelled (it
// ends after the request in flight) and its result is dropped when it comes back, and the
// calls queued behind it never run.
void QueueModel::halt(const SCError& error, RunEnd end) {
    const Batch batch(*this);
    ++generation_;
    pendingCalls_ -= driverThread_->cancel();
    run_.apply(RunState::Event::callEnds); // the run's call out, if any, is dropped
    endStarting();
    if (loading()) // its result will be dropped
        endLoading();
    stopTimer();
    setRunEnd(end);
    // Once its Download press was sent: an item stopped before that is taken again.
    if (item_.pressSent())
        resume_.interrupt(idKey(*item_.id()));
    // Decided before `running` falls, so that whoever follows the run sees it go on waiting.
    const SCError stopped(error.message() + texts::haltSuffix, error.kind());
    waitToResume(stopped, end);
    endRunning();
    if (item_.id())
        status(*item_.id(), status::needsCheck);
    setMessage(stopped);
    item_.end();
    queue_.clear();
    persist();
}

void QueueModel::startTimer() {
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(tickIntervalMs);
    // The timer belongs to the model, so no firing can reach a model that is gone; each firing
    // queues at most one tick, so ticks never pile up behind a slow one.
    connect(timer_.get(), &QTimer::timeout, this, &QueueModel::queueTick);
    timer_->start();
}

void QueueModel::stopTimer() {
    timer_.reset();
}

void QueueModel::queueTick() {
    if (!run_.apply(RunState::Event::tickQueued))
        return; // one is queued already, or a driver call is out
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Refused when a halt, or a tick called directly, came first.
            run_.apply(RunState::Event::tickTaken);
            tick();
        },
        Qt::QueuedConnection);
}

void QueueModel::callDriver(DriverWork work, Fail fail, Ticks ticks) {
    if (ticks == Ticks::held)
        run_.apply(RunState::Event::callPosted);
    ++pendingCalls_;
    driverThread_->post([this, driver = driver_, work = std::move(work), fail = std::move(fail),
                         generation = generation_.load(), ticks]() mutable {
        std::function<void()> apply;
        std::optional<SCError> failure;
        try {
            apply = work(driver);
        } catch (const SCError& e) {
            failure = e;
        } catch (const Error& e) {
            failure = SCError(e.description());
        } catch (const std::exception& e) {
            failure = SCError(QString::fromLocal8Bit(e.what()));
        }
        // The model outlives this thread (its destructor joins it), so posting to it is safe;
        // a result still waiting when the model goes is dropped with it.
        inbox_.post([this, generation, ticks, apply = std::move(apply), fail = std::move(fail),
                     failure = std::move(failure)] {
            --pendingCalls_;
            if (generation != generation_)
                return; // a halt came meanwhile: the late result is dropped
            if (ticks == Ticks::held)
                run_.apply(RunState::Event::callEnds);
            const Batch batch(*this);
            try {
                if (failure) {
                    fail(*failure);
                } else {
                    apply();
                }
            } catch (const SCError& e) {
                halt(e);
            } catch (const Error& e) {
                halt(e.description());
            } catch (const std::exception& e) {
                // Nothing may escape into the event loop; an unexpected failure still stops.
                halt(QString::fromLocal8Bit(e.what()));
            }
        });
    });
}

} // namespace pelorin
