#include "QueueModel.h"

#include "AtomicFile.h"
#include "FilmJson.h"
#include "FilmStatus.h"
#include "ListFile.h"
#include "QueueTexts.h"
#include "TitleSearch.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace pelorin {

QueueModel::QueueModel(SCUI driver, const Clock& clock, const QString& folder,
                       ListWriter::Write write, QObject* parent)
    : QObject(parent)
    , driver_(driver)
    , clock_(clock)
    , historyPath_(QDir(folder).filePath(QStringLiteral("queue.json")))
    , settingsPath_(QDir(folder).filePath(QStringLiteral("settings.ini")))
    , team_(texts::initialTeam)
    , message_(texts::initialMessage)
    , item_(clock.now())
    , writer_(std::make_unique<ListWriter>(historyPath_, std::move(write),
                                           [this](const ListWriter::Outcome& outcome) {
                                               inbox_.post([this, outcome] { saveEnded(outcome); });
                                           }))
    , record_(std::make_unique<SavedRecord>(SavedRecord::pathIn(folder), *writer_, inbox_))
    , driverThread_(std::make_unique<DriverThread>(&driver_.platform())) {
    QDir().mkpath(folder);
    removeStaleTemporaries(historyPath_);
    record_->load();
    restore();
    restoreSettings();
}

QueueModel::~QueueModel() {
    // Joined first, while the model can still take (and drop) what the call under way returns;
    // that call is cancelled (it ends within one messaging time-out) and the calls queued
    // behind it never run.
    driverThread_.reset();
    // Last, so that nothing hands over a list behind it; its outcome is dropped with the model.
    writer_.reset();
}

QString QueueModel::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Pelorin"));
}

void QueueModel::restore() {
    const ListRead read = readList(historyPath_);
    switch (read.outcome) {
    case ListRead::Outcome::absent:
        return;
    case ListRead::Outcome::refused:
    case ListRead::Outcome::failed: // the file is left as it is, and nothing saved over it
        saveRefusal_ = (read.outcome == ListRead::Outcome::refused ? texts::listRefused
                                                                   : texts::listReadFailed) +
                       historyPath_ + QStringLiteral("：") + read.error;
        setSaveError(*saveRefusal_);
        return;
    case ListRead::Outcome::unreadable:
        return keepUnreadable(read.error);
    case ListRead::Outcome::read:
        break;
    }
    auto films = decodeFilms(read.data);
    if (!films)
        return keepUnreadable(texts::listUndecodable);
    for (Film& f : *films)
        if (const StatusKind kind = statusKind(f);
            kind == StatusKind::fetching || kind == StatusKind::queued)
            f.status = status::interrupted;
    setFilms(std::move(*films));
}

// The list starts empty, and the history in the file is kept under another name, so that
// the next save does not replace it.
void QueueModel::keepUnreadable(const QString& reason) {
    QString error;
    if (const auto kept = moveAside(historyPath_, clock_.now(), &error)) {
        setMessage(texts::listKeptAside + *kept);
        return;
    }
    saveRefusal_ = texts::listNotMovable + historyPath_ + QStringLiteral("：") + reason +
                   QStringLiteral("／") + error;
    setSaveError(*saveRefusal_);
}

void QueueModel::persist() {
    if (batchDepth_ > 0) {
        savePending_ = true;
        return;
    }
    if (saveRefusal_)
        return;
    writer_->save(films_);
}

void QueueModel::waitUntilSaved() {
    saveEnded(writer_->waitFor(writer_->newest()));
    writer_->waitForJobs(); // the record's lines too
}

// Outcomes come back in order; one that waitUntilSaved() has shown already is not shown again.
void QueueModel::saveEnded(const ListWriter::Outcome& outcome) {
    if (outcome.ticket <= reportedSave_)
        return;
    reportedSave_ = outcome.ticket;
    reportSave(outcome.failure);
}

// A run never stops for a failed save: the line tells it, and goes once a save succeeds.
void QueueModel::reportSave(const std::optional<QString>& failure) {
    setSaveError(failure ? texts::saveFailedPrefix + *failure : QString());
}

QueueModel::Batch::Batch(QueueModel& model)
    : model_(model) {
    ++model_.batchDepth_;
}

QueueModel::Batch::~Batch() {
    if (--model_.batchDepth_ > 0)
        return;
    if (std::exchange(model_.savePending_, false))
        model_.persist();
    if (std::exchange(model_.filmsDirty_, false)) {
        emit model_.filmsChanged();
        emit model_.derivedChanged();
    }
}

// A tick or a status changed: one notification per operation.
void QueueModel::filmsEdited() {
    if (batchDepth_ > 0) {
        filmsDirty_ = true;
        return;
    }
    emit filmsChanged();
    emit derivedChanged();
}

int QueueModel::selectedCount() const {
    return int(
        std::count_if(films_.begin(), films_.end(), [](const Film& f) { return f.selected; }));
}

int QueueModel::step() const {
    if (running())
        return 3;
    if (!loaded_)
        return 1;
    return selectedCount() == 0 ? 2 : 3;
}

QString QueueModel::guidance() const {
    if (running() && stopAfterCurrent_)
        return texts::guidanceStopAfterCurrent;
    if (running())
        return texts::guidanceRunning;
    if (wait_.waits())
        return texts::guidanceResuming;
    if (!loaded_)
        return texts::guidanceNotLoaded;
    if (const int count = selectedCount(); count > 0)
        return QString::number(count) + texts::guidanceSelectedSuffix;
    return texts::guidanceNothingSelected;
}

FilmList QueueModel::visible() const {
    if (query_.isEmpty())
        return films_;
    const QLocale locale;
    if (!TitleSearch::sameFolding(locale, foldedLocale_))
        refoldTitles();
    const TitleSearch search(query_, locale);
    FilmList shown;
    for (qsizetype i = 0; i < films_.size(); ++i)
        if (search.matchesFolded(foldedTitles_[i]))
            shown.append(films_[i]);
    return shown;
}

void QueueModel::refoldTitles() const {
    foldedLocale_ = QLocale();
    foldedTitles_.clear();
    foldedTitles_.reserve(films_.size());
    for (const Film& f : films_)
        foldedTitles_.append(TitleSearch::fold(f.title, foldedLocale_));
}

Film* QueueModel::first(const QString& id) {
    const auto it = std::find_if(films_.begin(), films_.end(), [&, key = idKey(id)](const Film& f) {
        return f.id == id || idKey(f.id) == key;
    });
    return it == films_.end() ? nullptr : &*it;
}

QHash<QString, qsizetype> QueueModel::firstIndexes() const {
    QHash<QString, qsizetype> firsts;
    firsts.reserve(films_.size());
    // Back to front, so that of repeated ids the first in list order wins.
    for (qsizetype i = films_.size() - 1; i >= 0; --i)
        firsts.insert(idKey(films_[i].id), i);
    return firsts;
}

bool QueueModel::installing() const {
    return updater_ && updater_->isInstalling();
}

// Ticking ends a stopped run's wait to start again by itself, as every action of the user does.
void QueueModel::select(const QString& id, bool selected) {
    endWaiting();
    if (running() || !loaded_)
        return;
    Film* film = first(id);
    if (!film)
        return;
    film->selected = selected;
    filmsEdited();
    persist();
}

// As select() for each visible item in turn (the first item of each id changes), with one
// save and one notification; the guards of select() hold for the whole call.
void QueueModel::selectVisible(bool selected) {
    endWaiting();
    if (running() || !loaded_)
        return;
    const FilmList shown = visible();
    if (shown.isEmpty())
        return;
    const auto firsts = firstIndexes();
    for (const Film& f : shown)
        films_[firsts.value(idKey(f.id))].selected = selected;
    filmsEdited();
    persist();
}

void QueueModel::status(const QString& id, const QString& text) {
    if (Film* film = first(id)) {
        film->status = text;
        filmsEdited();
    }
    persist();
}

// Observable setters: every assignment notifies.

void QueueModel::setFilms(FilmList films) {
    films_ = std::move(films);
    refoldTitles();
    emit filmsChanged();
    emit derivedChanged();
}

void QueueModel::setTeam(const QString& v) {
    team_ = v;
    emit teamChanged();
}

void QueueModel::setMessage(const QString& v, SCError::Kind kind) {
    message_ = v;
    messageKind_ = kind;
    emit messageChanged();
}

void QueueModel::setMessage(const SCError& error) {
    setMessage(error.message(), error.kind());
}

void QueueModel::setQuery(const QString& v) {
    if (v != query_)
        endWaiting();
    query_ = v;
    emit queryChanged();
}

// The run state's moves, each with the notifications it owes the window.

void QueueModel::beginLoading() {
    run_.apply(RunState::Event::loadBegins);
    emit loadingChanged();
}

void QueueModel::endLoading() {
    run_.apply(RunState::Event::loadEnds);
    emit loadingChanged();
}

void QueueModel::beginStarting() {
    run_.apply(RunState::Event::startBegins);
    emit startingChanged();
}

// Also from a halt, which notifies only when a start was under way.
void QueueModel::endStarting() {
    if (run_.apply(RunState::Event::startEnds))
        emit startingChanged();
}

void QueueModel::beginRunning() {
    run_.apply(RunState::Event::runBegins);
    emit runningChanged();
    emit derivedChanged();
}

// Also from a halt while nothing runs, which notifies all the same.
void QueueModel::endRunning() {
    run_.apply(RunState::Event::runEnds);
    showTimeLeft();
    emit runningChanged();
    emit derivedChanged();
}

void QueueModel::setRunEnd(RunEnd v) {
    if (runEnd_ == v)
        return;
    runEnd_ = v;
    emit runEndChanged();
}

void QueueModel::setStopAfterCurrent(bool v) {
    stopAfterCurrent_ = v;
    emit stopAfterCurrentChanged();
    emit derivedChanged();
}

void QueueModel::setProgress(double v) {
    progress_ = v;
    emit progressChanged();
}

void QueueModel::setActiveTitle(const QString& v) {
    activeTitle_ = v;
    emit activeTitleChanged();
}

void QueueModel::setWarning(const QString& v) {
    warning_ = v;
    emit warningChanged();
}

void QueueModel::setSaveError(const QString& v) {
    if (saveError_ == v)
        return;
    saveError_ = v;
    emit saveErrorChanged();
}

void QueueModel::setLoaded(bool v) {
    loaded_ = v;
    emit loadedChanged();
    emit derivedChanged();
}

} // namespace pelorin
