#include "RunObserver.h"

#include "QueueModel.h"
#include "RunNotice.h"

namespace pelorin::desktop {

RunObserver::RunObserver(QueueModel& model, DesktopPorts ports, Window window, QObject* parent)
    : QObject(parent)
    , model_(&model)
    , ports_(std::move(ports))
    , window_(std::move(window)) {
    connect(&model, &QueueModel::runningChanged, this, &RunObserver::runningChanged);
    // A stopped run waiting to start again by itself is still the same run: the machine stays
    // awake, and the notice waits for its real end.
    connect(&model, &QueueModel::resumeChanged, this, &RunObserver::runningChanged);
    connect(&model, &QueueModel::filmsChanged, this, &RunObserver::statusesChanged);
    connect(&model, &QueueModel::progressChanged, this, [this] {
        if (inRun_)
            publish();
    });
    // A model torn down in the middle of a run ends the run without a word.
    connect(&model, &QObject::destroyed, this, [this] {
        noticeDue_ = false;
        if (inRun_)
            end(false);
    });
    if (model.running())
        begin();
}

RunObserver::~RunObserver() {
    if (inRun_)
        end(false);
}

void RunObserver::runningChanged() {
    const bool inRun = model_->running() || model_->resumeWaiting();
    if (inRun && !inRun_)
        begin();
    else if (!inRun && inRun_)
        end(true);
}

void RunObserver::statusesChanged() {
    if (!inRun_ && !noticeDue_)
        return;
    walk();
    if (inRun_)
        publish();
}

void RunObserver::begin() {
    inRun_ = true;
    noticeDue_ = false;
    saved_ = 0;
    statuses_.clear();
    for (const Film& film : model_->films())
        statuses_.insert(film.id, statusKind(film));
    walk();
    ports_.notifier->prepare();
    ports_.inhibitor->hold(inhibitReason);
    publish();
}

void RunObserver::end(bool notifyLater) {
    inRun_ = false;
    ports_.inhibitor->release();
    ports_.launcher->clear();
    if (!notifyLater)
        return;
    // The closing message may be set just after `running` falls: read it once the model's
    // own step is over.
    noticeDue_ = true;
    QMetaObject::invokeMethod(this, &RunObserver::notify, Qt::QueuedConnection);
}

void RunObserver::notify() {
    if (!noticeDue_ || !model_ || model_->running() || model_->resumeWaiting())
        return;
    noticeDue_ = false;
    walk();
    if (window_.active && window_.active())
        return;
    const RunNotice notice = RunNotice::after(model_->runEnd(), model_->message(), saved_,
                                              model_->resumes(), model_->selectedCount());
    ports_.notifier->post(notice.title, notice.body, window_.raise);
}

// Counts what this run saved (items that became finished since it began) and what is left.
void RunObserver::walk() {
    left_ = 0;
    fetching_ = false;
    for (const Film& film : model_->films()) {
        const StatusKind now = statusKind(film);
        StatusKind& before = statuses_[film.id];
        if (now == StatusKind::finished && before != StatusKind::finished)
            ++saved_;
        before = now;
        if (now == StatusKind::queued || now == StatusKind::fetching)
            ++left_;
        fetching_ = fetching_ || now == StatusKind::fetching;
    }
}

void RunObserver::publish() {
    const int total = saved_ + left_;
    const double current = fetching_ ? model_->progress() : 0.0;
    ports_.launcher->show(total > 0 ? (saved_ + current) / total : 0.0, left_);
}

} // namespace pelorin::desktop
