#include "QueueModel.h"
#include "QueueTexts.h"
#include "TextRules.h"
#include "TransferSignal.h"

namespace pelorin {
namespace {

constexpr double startLimit = 45;
constexpr double stallLimit = 600;
constexpr double completionLimit = 30;

} // namespace

double QueueModel::since(TimePoint t) const {
    return secondsBetween(t, clock_.now());
}

void QueueModel::tick() {
    if (!running_ || !current_)
        return;
    const Batch batch(*this);
    try {
        const SCUI::Progress p = driver_.progress();
        if (completing_)
            monitorCompletion(p);
        else
            monitorTransfer(p);
    } catch (const Error& e) {
        halt(e.description());
    } catch (const std::exception& e) {
        // Nothing may escape into the event loop; an unexpected failure still stops the run.
        halt(QString::fromLocal8Bit(e.what()));
    }
}

void QueueModel::monitorTransfer(const SCUI::Progress& p) {
    if (p.exists) {
        sawProgress_ = true;
        if (!p.title.isEmpty() &&
            normalizedLibraryTitle(p.title) != normalizedLibraryTitle(activeTitle_)) {
            halt(texts::otherItemDetected);
            return;
        }
    }
    const TransferSignal signal = transferSignal(p.value, p.information, p.alert);
    switch (signal.kind()) {
    case TransferSignal::Kind::Downloading: {
        const double v = signal.fraction();
        setProgress(v);
        setMessage(p.information.isEmpty() ? texts::downloading : p.information);
        if (v != lastProgress_) {
            lastChange_ = clock_.now();
            lastProgress_ = v;
        }
        if (since(lastChange_) > stallLimit)
            halt(texts::stalled);
        return;
    }
    case TransferSignal::Kind::Failed:
        halt(signal.message());
        return;
    case TransferSignal::Kind::Waiting:
        if (sawProgress_)
            halt(texts::sheetClosedEarly);
        else if (since(began_) > startLimit)
            halt(texts::neverStarted);
        return;
    case TransferSignal::Kind::Completed:
        setProgress(1);
        if (!p.open) {
            setMessage(texts::waitingForOpen);
            if (since(lastChange_) > stallLimit)
                halt(texts::checkAfterFetch);
            return;
        }
        driver_.press(*p.open);
        completing_ = true;
        began_ = clock_.now();
        setMessage(texts::confirmingCompletion);
        return;
    }
}

void QueueModel::monitorCompletion(const SCUI::Progress& p) {
    if (p.exists || p.alert) {
        if (since(began_) > completionLimit)
            halt(texts::cannotCloseSheet);
        return;
    }
    driver_.library();
    if (!driver_.finishFile(activeTitle_, previouslyOpen_)) {
        setMessage(texts::waitingForFile);
        if (since(began_) > completionLimit)
            halt(texts::fileNotIdentified);
        return;
    }
    finishCurrent();
}

void QueueModel::finishCurrent() {
    const QString id = *current_;
    status(id, status::finished);
    if (Film* film = first(id)) {
        film->selected = false;
        filmsEdited();
    }
    current_.reset();
    persist();
    next();
}

} // namespace pelorin
