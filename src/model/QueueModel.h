#pragma once

#include "AutoResume.h"
#include "Clock.h"
#include "DiskRoom.h"
#include "DriverThread.h"
#include "Film.h"
#include "FreeSpace.h"
#include "Inbox.h"
#include "InstallGate.h"
#include "ItemUnderWay.h"
#include "ListFile.h"
#include "ListWriter.h"
#include "ResumeWait.h"
#include "RunState.h"
#include "SCUI.h"
#include "SavedRecord.h"
#include "TextRules.h"
#include "TimeLeft.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace pelorin {

// The one model behind the window: the item list and its saved copy, loading the list from
// Sportscode, ticks and statuses, and the timer-driven run. Its state lives on the main
// thread and changes only there; the run's driver calls execute on its driver thread.
class QueueModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int filmCount READ filmCount NOTIFY filmsChanged)
    Q_PROPERTY(QString team READ team NOTIFY teamChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The message tells of a failure the connection check can explain (the kind of the
    // failure decides, not its wording).
    Q_PROPERTY(bool messageOffersCheck READ messageOffersCheck NOTIFY messageChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(RunEnd runEnd READ runEnd NOTIFY runEndChanged)
    Q_PROPERTY(bool stopAfterCurrent READ stopAfterCurrent WRITE setStopAfterCurrent NOTIFY
                   stopAfterCurrentChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // Once an item's file is identified, its document window (opened by that item's download)
    // is closed. Off by default; kept in settings.ini beside queue.json.
    Q_PROPERTY(bool closesDocuments READ closesDocuments WRITE setClosesDocuments NOTIFY
                   closesDocumentsChanged)
    // A run stopped because Sportscode could not be reached starts again by itself, up to three
    // tries. Off by default; kept in settings.ini.
    Q_PROPERTY(bool resumesAutomatically READ resumesAutomatically WRITE setResumesAutomatically
                   NOTIFY resumesAutomaticallyChanged)
    // Such a run is waiting for its next try; the notice says when (empty otherwise).
    Q_PROPERTY(bool resumeWaiting READ resumeWaiting NOTIFY resumeChanged)
    Q_PROPERTY(QString resumeNotice READ resumeNotice NOTIFY resumeChanged)
    // How many times the run the user started last has started again by itself.
    Q_PROPERTY(int resumes READ resumes NOTIFY resumeChanged)
    Q_PROPERTY(QString activeTitle READ activeTitle NOTIFY activeTitleChanged)
    // While a run goes on: 「残り n 件・約 m 分」, empty before the first estimate; and the same
    // as assistive technologies are given it, renewed at most once a minute.
    Q_PROPERTY(QString timeLeft READ timeLeft NOTIFY timeLeftChanged)
    Q_PROPERTY(QString timeLeftSpoken READ timeLeftSpoken NOTIFY timeLeftChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)
    // Rows of the last load that looked like items but could not be read; the warning line
    // tells their number and offers the connection check.
    Q_PROPERTY(int unreadableRows READ unreadableRows NOTIFY warningChanged)
    // Why the list could not be saved, in a line of its own; empty once a save succeeds.
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // start() is reading Sportscode before the run begins: the start button shows it is busy.
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY derivedChanged)
    Q_PROPERTY(int step READ step NOTIFY derivedChanged)
    Q_PROPERTY(QString guidance READ guidance NOTIFY derivedChanged)

public:
    // How the last run ended: `none` before the first one ends and while one is under way.
    enum class RunEnd { none, done, stoppedAfterCurrent, stoppedByUser, stoppedByFault };
    Q_ENUM(RunEnd)

    // `folder` holds queue.json; by default "Pelorin" in the per-user application data folder.
    // `write` saves the list's bytes there (tests slow it down or watch it).
    QueueModel(SCUI driver, const Clock& clock, const QString& folder = defaultFolder(),
               ListWriter::Write write = saveList, QObject* parent = nullptr);
    // Waits for the last save.
    ~QueueModel() override;

    static QString defaultFolder();

    // Observable state.
    const FilmList& films() const { return films_; }
    int filmCount() const { return int(films_.size()); }
    QString team() const { return team_; }
    QString message() const { return message_; }
    bool messageOffersCheck() const { return SCError::offersCheck(messageKind_); }
    QString query() const { return query_; }
    bool running() const { return run_.running(); }
    RunEnd runEnd() const { return runEnd_; }
    bool stopAfterCurrent() const { return stopAfterCurrent_; }
    bool closesDocuments() const { return closesDocuments_; }
    bool resumesAutomatically() const { return resumesAutomatically_; }
    bool resumeWaiting() const { return wait_.waits(); }
    QString resumeNotice() const { return resumeNotice_; }
    int resumes() const { return resume_.resumes(); }
    double progress() const { return progress_; }
    QString activeTitle() const { return activeTitle_; }
    QString timeLeft() const { return timeLeft_.text(); }
    QString timeLeftSpoken() const { return timeLeft_.spoken(); }
    QString warning() const { return warning_; }
    int unreadableRows() const { return unreadableRows_; }
    // The driver the model reads Sportscode with, for the connection check and the export.
    const SCUI& driver() const { return driver_; }
    QString saveError() const { return saveError_; }
    bool loaded() const { return loaded_; }
    bool loading() const { return run_.loading(); }
    bool starting() const { return run_.starting(); }

    void setQuery(const QString& query);
    void setStopAfterCurrent(bool value);
    void setClosesDocuments(bool value);
    void setResumesAutomatically(bool value);
    // Where the free space of the save folder's volume is read before each Download press
    // (none: no check). It must outlive the model; it is called from the driver thread.
    void setFreeSpace(const FreeSpace* space) { freeSpace_ = space; }

    // Derived values, computed on every read.
    int selectedCount() const;
    int step() const;
    QString guidance() const;
    FilmList visible() const;

    QString historyPath() const { return historyPath_; }
    // The record of saved items, beside queue.json.
    SavedRecord& record() const { return *record_; }
    InstallGate* updater() const { return updater_; }
    void setUpdater(InstallGate* updater) { updater_ = updater; }

    // Asks for the permission and opens the settings; until the permission arrives, the
    // message says what to do there.
    Q_INVOKABLE void allow();
    // Looks again, when the window becomes active, whether a permission asked for has arrived.
    Q_INVOKABLE void recheckPermission();
    Q_INVOKABLE void load();
    Q_INVOKABLE void select(const QString& id, bool selected);
    Q_INVOKABLE void selectVisible(bool selected);
    void status(const QString& id, const QString& status);
    Q_INVOKABLE void start();
    // The user's stop.
    Q_INVOKABLE void stop();
    // A stop for `reason`: something went wrong.
    void halt(const QString& reason);
    void halt(const SCError& error);
    // Called by the run's timer. While a stopped run waits to start again (the run's timer is
    // gone then), it renews the wait's countdown and tries once the try is due, as the wait's
    // own timer does.
    void tick();
    // Hands the list to the writer's thread and returns at once.
    void persist();
    // Blocks until every list (and record line) handed over so far is on disk or its save has
    // failed, and shows the outcome: before the program is replaced by an update, and for tests
    // that read the file.
    void waitUntilSaved();

signals:
    void filmsChanged();
    void teamChanged();
    void messageChanged();
    void queryChanged();
    void runningChanged();
    void runEndChanged();
    void stopAfterCurrentChanged();
    void closesDocumentsChanged();
    void resumesAutomaticallyChanged();
    void resumeChanged();
    void progressChanged();
    void activeTitleChanged();
    void timeLeftChanged();
    void warningChanged();
    void saveErrorChanged();
    void loadedChanged();
    void loadingChanged();
    void startingChanged();
    // Any change that may move selectedCount, step or guidance.
    void derivedChanged();

private slots:
    // Named by the inbox's wake-up: runs the next result handed back.
    void takeFromInbox() { inbox_.runNext(); }

private:
    // Tests read the driver calls still out, to wait for the driver thread to fall quiet.
    friend struct QueueModelProbe;

    // Within an operation, saves and list notifications are held back and happen once, when
    // the outermost operation ends (before control returns to the event loop).
    class Batch {
    public:
        explicit Batch(QueueModel& model);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        QueueModel& model_;
    };

    void restore();
    void restoreSettings();
    void keepUnreadable(const QString& reason);
    // A save's outcome, as the save-failure line tells it: nothing for success.
    void reportSave(const std::optional<QString>& failure);
    void saveEnded(const ListWriter::Outcome& outcome);
    void setSaveError(const QString& v);
    void filmsEdited();
    void refoldTitles() const;
    void setFilms(FilmList films);
    void setTeam(const QString& v);
    void setMessage(const QString& v, SCError::Kind kind = SCError::Kind::other);
    void setMessage(const SCError& error);
    void beginLoading();
    void endLoading();
    void beginStarting();
    void endStarting();
    void beginRunning();
    void endRunning();
    void setRunEnd(RunEnd v);
    void halt(const SCError& error, RunEnd end);
    void setProgress(double v);
    void setActiveTitle(const QString& v);
    void setWarning(const QString& v);
    void setLoaded(bool v);
    bool installing() const;
    // Ids are equal when canonically equivalent: every id comparison and id-keyed table goes
    // through this key.
    static QString idKey(const QString& id) { return nfc(id); }
    Film* first(const QString& id);
    // For each id, the index of its first item in list order.
    QHash<QString, qsizetype> firstIndexes() const;

    using Fail = std::function<void(const SCError& error)>;
    using DriverWork = std::function<std::function<void()>(const SCUI&)>;
    // A step of the run holds ticks back until it comes back; a load, start()'s checks and the
    // permission request are no steps of a run and do not.
    enum class Ticks { held, allowed };
    // Runs `work` on the driver thread and hands its result to `then` back on this thread, or
    // its failure to `fail` (any other error as one of kind `other`); nothing comes back once
    // a halt has intervened.
    template <class Work, class Then>
    void call(Work work, Then then, Fail fail, Ticks ticks = Ticks::held) {
        callDriver(
            [work = std::move(work),
             then = std::move(then)](const SCUI& driver) -> std::function<void()> {
                if constexpr (std::is_void_v<decltype(work(driver))>) {
                    work(driver);
                    return then;
                } else {
                    return [then, result = work(driver)] { then(result); };
                }
            },
            std::move(fail), ticks);
    }
    void callDriver(DriverWork work, Fail fail, Ticks ticks);

    void applySnapshot(const SCUI::Snapshot& snapshot);
    void beginRun();
    void next();
    void permissionAnswered(bool trusted);
    // The message of a run that went through its queue.
    QString finishedMessage() const;
    void prepare(const QString& id, const Film& item);
    void noteOpenDocuments(const QString& id, const Film& item);
    void pressDownload(const QString& id, const Film& item);
    void queueTick();
    void startTimer();
    void stopTimer();
    void monitorTransfer(const SCUI::Progress& p);
    void monitorCompletion(const SCUI::Progress& p);
    void finishCurrent(const SavedFile& saved);
    // Renews the time left from the run's state (TimeLeft.cpp holds the estimate).
    void showTimeLeft();
    // A saved file's folder and size, for the check before the next press.
    void noteSaved(const SavedFile& file);
    double since(TimePoint t) const;

    // Starting again by itself (QueueResume.cpp).
    void startRun();
    void startRefused(const SCError& error);
    // Whether a stop for `error` waits to start again; called by halt() before the run ends.
    void waitToResume(const SCError& error, RunEnd end);
    void resumeTick();
    void tryResume();
    void resumeTryFailed();
    // Moves the wait along its table; its timer runs while it waits, and the guidance is told
    // when the wait begins or ends.
    void moveWait(ResumeWait::Event event);
    void showResumeNotice();
    // Any action of the user ends the waiting; the stop's message stays.
    void endWaiting();

    SCUI driver_;
    const Clock& clock_;
    QString historyPath_;
    QString settingsPath_;

    FilmList films_;
    QString team_;
    QString message_;
    SCError::Kind messageKind_ = SCError::Kind::other;
    QString query_;
    RunState run_;
    RunEnd runEnd_ = RunEnd::none;
    bool stopAfterCurrent_ = false;
    bool closesDocuments_ = false;
    bool resumesAutomatically_ = false;
    AutoResume resume_;
    ResumeWait wait_;
    // Ticks the wait's countdown; there only while it waits.
    std::unique_ptr<QTimer> resumeTimer_;
    QString resumeNotice_;
    bool awaitingPermission_ = false; // asked for with allow(), not yet granted
    double progress_ = 0;
    QString activeTitle_;
    TimeLeft timeLeft_;
    const FreeSpace* freeSpace_ = nullptr;
    DiskRoom diskRoom_;
    QString warning_;
    int unreadableRows_ = 0;
    QString saveError_;
    // Set when queue.json is there but could not be read or kept aside: nothing may replace it.
    std::optional<QString> saveRefusal_;
    bool loaded_ = false;

    QPointer<InstallGate> updater_;
    QStringList queue_;
    ItemUnderWay item_;
    std::unique_ptr<QTimer> timer_;
    // Moved on by every halt and when a wait ends during its try; a driver result from an older
    // generation is dropped.
    // Atomic: a driver call that waits for the writer reads it to learn of a halt meanwhile.
    std::atomic<quint64> generation_ = 0;
    int pendingCalls_ = 0;
    // What the driver thread and the writer hand back; before both, so it outlives them.
    Inbox inbox_{this, "takeFromInbox"};
    std::unique_ptr<ListWriter> writer_;
    std::unique_ptr<SavedRecord> record_;
    ListWriter::Ticket reportedSave_ = 0;
    std::unique_ptr<DriverThread> driverThread_;
    int batchDepth_ = 0;
    bool savePending_ = false;
    bool filmsDirty_ = false;
    // Each title folded for the search once, when the list changes.
    mutable QStringList foldedTitles_;
    mutable QLocale foldedLocale_;
};

} // namespace pelorin
