#include "QueueModel.h"
#include "QueueTexts.h"
#include "TextRules.h"
#include "TransferSignal.h"

#include <algorithm>
#include <utility>

namespace pelorin {
namespace {

constexpr int resumeTickMs = 1000;

// What one try learns from Sportscode.
struct ResumeAnswer {
    QString team;
    // The sheet of an item a stop interrupted had finished and was closed by its open control.
    bool closedSheet = false;
};

} // namespace

void QueueModel::startRefused(const SCError& error) {
    endStarting();
    if (wait_.state() == ResumeWait::State::starting)
        return resumeTryFailed(); // the message line keeps the stop's reason
    if (!error.message().isEmpty())
        setMessage(error);
}

// Only a run under way that stopped because Sportscode could not be reached, with items left
// that no stop interrupted, waits; the tries are spent once three in a row have not saved an
// item.
void QueueModel::waitToResume(const SCError& error, RunEnd end) {
    const bool itemsLeft = std::any_of(films_.cbegin(), films_.cend(), [this](const Film& f) {
        return f.selected && !resume_.interrupted().contains(idKey(f.id));
    });
    const bool resumable = resumesAutomatically_ && end == RunEnd::stoppedByFault &&
                           error.unreachable() && running() && itemsLeft;
    if (!resumable || !resume_.stopped(error.message(), clock_.now()))
        return endWaiting();
    moveWait(ResumeWait::Event::stopped);
}

void QueueModel::resumeTick() {
    if (wait_.state() != ResumeWait::State::waiting)
        return;
    if (resume_.due(clock_.now()))
        return tryResume();
    showResumeNotice();
}

// One question: is Sportscode there, with its Team Library on the same team? An item the stop
// interrupted may have finished meanwhile; its sheet, which would refuse the start, is closed
// by its open control, as the run would have (the item is not downloaded again). Then start()
// decides with all its checks.
void QueueModel::tryResume() {
    moveWait(ResumeWait::Event::tryBegins);
    QStringList titles;
    for (const Film& f : std::as_const(films_))
        if (resume_.interrupted().contains(idKey(f.id)))
            titles << normalizedLibraryTitle(f.title);
    call(
        [titles](const SCUI& d) {
            const ax::Element library = d.library();
            ResumeAnswer answer{d.team(library)};
            const SCUI::Progress sheet = d.progressIn(library);
            const bool finished =
                transferSignal(sheet.value, sheet.information, sheet.alert).kind() ==
                TransferSignal::Kind::Completed;
            const bool interrupted =
                !titles.isEmpty() &&
                (sheet.title.isEmpty() || titles.contains(normalizedLibraryTitle(sheet.title)));
            if (sheet.exists && sheet.open && finished && interrupted) {
                d.press(*sheet.open);
                answer.closedSheet = true;
            }
            return answer;
        },
        [this](const ResumeAnswer& answer) {
            if (!canonicallyEqual(answer.team, team_))
                return resumeTryFailed();
            // The sheet closes before start() looks for it.
            if (answer.closedSheet && resume_.soon(clock_.now()))
                return moveWait(ResumeWait::Event::askAgain);
            moveWait(ResumeWait::Event::answered);
            startRun();
        },
        [this](const SCError&) { resumeTryFailed(); }, Ticks::allowed);
}

// The try under way failed: its answers have all come back.
void QueueModel::resumeTryFailed() {
    if (resume_.failed(clock_.now()))
        return moveWait(ResumeWait::Event::tryFailed);
    // The last try failed: the run gives up with its stop's message, and waits for the user.
    const QString reason = resume_.reason();
    resume_.end();
    moveWait(ResumeWait::Event::ended);
    setMessage(reason);
}

void QueueModel::moveWait(ResumeWait::Event event) {
    const bool waited = wait_.waits();
    if (!wait_.apply(event))
        return;
    if (!wait_.waits()) {
        resumeTimer_.reset();
    } else if (!resumeTimer_) {
        resumeTimer_ = std::make_unique<QTimer>();
        resumeTimer_->setInterval(resumeTickMs);
        connect(resumeTimer_.get(), &QTimer::timeout, this, &QueueModel::resumeTick);
        resumeTimer_->start();
    }
    showResumeNotice();
    if (waited != wait_.waits())
        emit derivedChanged(); // the guidance follows the wait
}

void QueueModel::showResumeNotice() {
    resumeNotice_ = resume_.notice(clock_.now(), wait_.trying());
    emit resumeChanged();
}

void QueueModel::endWaiting() {
    if (!wait_.waits())
        return;
    if (wait_.trying()) {
        // The try's answers are dropped when they come back.
        ++generation_;
        pendingCalls_ -= driverThread_->dropQueued();
        endStarting();
    }
    resume_.end();
    moveWait(ResumeWait::Event::ended);
}

} // namespace pelorin
