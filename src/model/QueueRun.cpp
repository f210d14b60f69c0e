#include "QueueModel.h"
#include "QueueTexts.h"

namespace pelorin {

void QueueModel::start() {
    if (running_ || loading_ || installing() || !loaded_ || selectedCount() == 0)
        return;
    try {
        if (!canonicallyEqual(driver_.team(driver_.library()), team_))
            throw SCError(texts::reloadList);
        const SCUI::Progress sheet = driver_.progress();
        if (sheet.exists || sheet.alert)
            throw SCError(texts::closeSheetsFirst);
    } catch (const Error& e) {
        setMessage(e.description());
        return;
    }

    const Batch batch(*this);
    queue_.clear();
    for (const Film& f : films_)
        if (f.selected)
            queue_.append(f.id);
    for (const QString& id : std::as_const(queue_))
        status(id, status::queued);
    setRunning(true);
    setStopAfterCurrent(false);
    startTimer();
    next();
}

void QueueModel::next() {
    if (stopAfterCurrent_ || queue_.isEmpty()) {
        stopTimer();
        setRunning(false);
        current_.reset();
        setMessage(stopAfterCurrent_ ? texts::stoppedAfterCurrent : texts::allFinished);
        return;
    }
    const QString id = queue_.takeFirst();
    const Film* film = first(id);
    if (!film) {
        halt(texts::itemMissing);
        return;
    }
    try {
        const SCUI::Progress sheet = driver_.progress();
        if (sheet.exists || sheet.alert)
            throw SCError(texts::sheetStillOpen);

        const Film item = *film;
        current_ = id;
        setActiveTitle(item.title);
        setProgress(0);
        sawProgress_ = false;
        completing_ = false;
        began_ = lastChange_ = clock_.now();
        lastProgress_ = -1.0;
        previouslyOpen_ = driver_.documentURLs();
        driver_.start(item, team_);
    } catch (const Error& e) {
        halt(e.description());
        return;
    }
    status(id, status::fetching);
    setMessage(texts::waitingForStart);
}

void QueueModel::halt(const QString& reason) {
    const Batch batch(*this);
    stopTimer();
    setRunning(false);
    if (current_)
        status(*current_, status::needsCheck);
    setMessage(reason + texts::haltSuffix);
    current_.reset();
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
    if (tickQueued_)
        return;
    tickQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            tickQueued_ = false;
            tick();
        },
        Qt::QueuedConnection);
}

} // namespace pelorin
