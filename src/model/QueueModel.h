#pragma once

#include "Clock.h"
#include "Film.h"
#include "InstallGate.h"
#include "SCUI.h"

#include <QFuture>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

namespace pelorin {

// The one model behind the window: the item list and its saved copy, loading the list from
// Sportscode, ticks and statuses, and the timer-driven run. Main thread only.
class QueueModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int filmCount READ filmCount NOTIFY filmsChanged)
    Q_PROPERTY(QString team READ team NOTIFY teamChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool stopAfterCurrent READ stopAfterCurrent WRITE setStopAfterCurrent NOTIFY
                   stopAfterCurrentChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString activeTitle READ activeTitle NOTIFY activeTitleChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY derivedChanged)
    Q_PROPERTY(int step READ step NOTIFY derivedChanged)
    Q_PROPERTY(QString guidance READ guidance NOTIFY derivedChanged)

public:
    static constexpr int tickIntervalMs = 1500;

    // `folder` holds queue.json; by default "Pelorin" in the per-user application data folder.
    QueueModel(SCUI driver, const Clock& clock, const QString& folder = defaultFolder(),
               QObject* parent = nullptr);
    ~QueueModel() override;

    static QString defaultFolder();

    // Observable state.
    const FilmList& films() const { return films_; }
    int filmCount() const { return int(films_.size()); }
    QString team() const { return team_; }
    QString message() const { return message_; }
    QString query() const { return query_; }
    bool running() const { return running_; }
    bool stopAfterCurrent() const { return stopAfterCurrent_; }
    double progress() const { return progress_; }
    QString activeTitle() const { return activeTitle_; }
    QString warning() const { return warning_; }
    bool loaded() const { return loaded_; }
    bool loading() const { return loading_; }

    void setQuery(const QString& query);
    void setStopAfterCurrent(bool value);

    // Derived values, computed on every read.
    int selectedCount() const;
    int step() const;
    QString guidance() const;
    FilmList visible() const;

    QString historyPath() const { return historyPath_; }
    InstallGate* updater() const { return updater_; }
    void setUpdater(InstallGate* updater) { updater_ = updater; }

    Q_INVOKABLE void allow();
    Q_INVOKABLE void load();
    Q_INVOKABLE void select(const QString& id, bool selected);
    Q_INVOKABLE void selectVisible(bool selected);
    void status(const QString& id, const QString& status);
    Q_INVOKABLE void start();
    Q_INVOKABLE void halt(const QString& reason);
    void next();
    void tick();
    void persist();

signals:
    void filmsChanged();
    void teamChanged();
    void messageChanged();
    void queryChanged();
    void runningChanged();
    void stopAfterCurrentChanged();
    void progressChanged();
    void activeTitleChanged();
    void warningChanged();
    void loadedChanged();
    void loadingChanged();
    // Any change that may move selectedCount, step or guidance.
    void derivedChanged();

private:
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
    void filmsEdited();
    void refoldTitles() const;
    void setFilms(FilmList films);
    void setTeam(const QString& v);
    void setMessage(const QString& v);
    void setRunning(bool v);
    void setProgress(double v);
    void setActiveTitle(const QString& v);
    void setWarning(const QString& v);
    void setLoaded(bool v);
    void setLoading(bool v);
    bool installing() const;
    Film* first(const QString& id);

    struct LoadOutcome {
        std::optional<SCUI::Snapshot> snapshot;
        QString error;
    };
    void applyLoad(const LoadOutcome& outcome);
    void applySnapshot(const SCUI::Snapshot& snapshot);
    void queueTick();
    void startTimer();
    void stopTimer();
    void monitorTransfer(const SCUI::Progress& p);
    void monitorCompletion(const SCUI::Progress& p);
    void finishCurrent();
    double since(TimePoint t) const;

    SCUI driver_;
    const Clock& clock_;
    QString historyPath_;

    FilmList films_;
    QString team_;
    QString message_;
    QString query_;
    bool running_ = false;
    bool stopAfterCurrent_ = false;
    double progress_ = 0;
    QString activeTitle_;
    QString warning_;
    bool loaded_ = false;
    bool loading_ = false;

    QPointer<InstallGate> updater_;
    QStringList queue_;
    std::optional<QString> current_;
    std::unique_ptr<QTimer> timer_;
    TimePoint began_;
    TimePoint lastChange_;
    double lastProgress_ = -1.0;
    bool sawProgress_ = false;
    bool completing_ = false;
    SCUI::UrlSet previouslyOpen_;
    bool tickQueued_ = false;
    int batchDepth_ = 0;
    bool savePending_ = false;
    bool filmsDirty_ = false;
    // Each title folded for the search once, when the list changes.
    mutable QStringList foldedTitles_;
    mutable QLocale foldedLocale_;
    QFuture<void> loadTask_;
};

} // namespace pelorin
