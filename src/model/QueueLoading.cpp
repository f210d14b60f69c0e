#include "QueueModel.h"
#include "QueueTexts.h"
#include "TextRules.h"

#include <QHash>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>

namespace pelorin {

void QueueModel::allow() {
    driver_.requestPermission();
}

void QueueModel::load() {
    if (running_ || loading_ || starting_ || installing())
        return;
    setLoading(true);
    setLoaded(false);
    setMessage(texts::loadingMessage);

    // The snapshot walks Sportscode's whole tree: off the main thread, result handed back
    // through the event loop. The model's QPointer drops the result if the model is gone.
    QPointer<QueueModel> self(this);
    const SCUI driver = driver_;
    loadTask_ = QtConcurrent::run([self, driver] {
        QThread::currentThread()->setPriority(QThread::HighPriority);
        LoadOutcome outcome;
        try {
            outcome.snapshot = driver.snapshot();
        } catch (const Error& e) {
            outcome.error = e.description();
        } catch (const std::exception& e) {
            outcome.error = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, outcome] {
                if (self)
                    self->applyLoad(outcome);
            },
            Qt::QueuedConnection);
    });
}

void QueueModel::applyLoad(const LoadOutcome& outcome) {
    if (outcome.snapshot) {
        applySnapshot(*outcome.snapshot);
        return;
    }
    setMessage(outcome.error);
    setLoading(false);
}

void QueueModel::applySnapshot(const SCUI::Snapshot& snapshot) {
    const Batch batch(*this);
    QHash<QString, const Film*> previous;
    // Inserted back to front, so that of repeated ids the first in list order wins.
    for (auto it = films_.crbegin(); it != films_.crend(); ++it)
        previous.insert(idKey(it->id), &*it);

    FilmList merged = snapshot.films;
    for (Film& f : merged) {
        if (const Film* old = previous.value(idKey(f.id))) {
            f.selected = old->selected;
            f.status = old->status;
        }
    }
    setFilms(std::move(merged));
    setTeam(snapshot.team);
    setLoaded(true);
    setWarning(texts::loadedWarning);
    setMessage(films_.isEmpty() ? texts::emptyList
                                : QString::number(films_.size()) + texts::loadedSuffix);
    persist();
    setLoading(false);
}

} // namespace pelorin
