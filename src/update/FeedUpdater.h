#pragma once

#include "FeedSettings.h"
#include "Fetch.h"
#include "Inbox.h"
#include "Installer.h"
#include "UpdateFramework.h"
#include "UpdatePrompts.h"
#include "Version.h"

#include <QBuffer>
#include <QObject>
#include <QSettings>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace pelorin::update {

// The program's own update framework: reads a signed RSS feed, offers a newer version,
// streams its file into a fresh staging file, verifies it against the feed (length, SHA-256)
// and its own Ed25519 signature, and swaps it in on relaunch (or, verified once more, when the
// program quits). Checks once a day when automatic checks are on. Main thread only; whatever
// takes time in proportion to the file (copying a local one, verifying it) runs on one worker
// thread, so the window never waits
// for it. A feed older than the newest one seen (by its signed expiry) is refused.
class FeedUpdater : public QObject, public Updater {
    Q_OBJECT
public:
    static constexpr std::chrono::hours checkInterval{24};
    // A scheduled check that was refused or failed is tried again this much later.
    static constexpr std::chrono::hours retryInterval{1};
    // The feed's signature is a line of base64; anything longer is not one.
    static constexpr qint64 signatureSizeLimit = 1024;

    FeedUpdater(FeedSettings settings, UpdaterDelegate& delegate, UpdatePrompts& prompts,
                QObject* parent = nullptr);
    ~FeedUpdater() override;

    void start() override;
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    void setAutomaticallyChecksForUpdates(bool value) override;
    bool canCheckForUpdates() const override { return started_ && !session_; }
    Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) override;
    Subscription observeAutomaticallyChecksForUpdates(std::function<void(bool)> observer) override;

    void checkForUpdates(CheckKind kind);
    // When the next automatic check is due; none while automatic checks are off.
    std::optional<TimePoint> nextScheduledCheck() const { return nextCheck_; }
    // Swaps in an update that was staged but not relaunched into, once it has passed every
    // check again; runs as the program quits.
    void installPendingUpdate();

signals:
    void canCheckChanged(bool value);
    void automaticChecksChanged(bool value);

private slots:
    void runInbox() { inbox_.runNext(); }

private:
    struct Staged {
        StagingFile file;
        UpdateItem item;
    };

    bool begin(CheckKind kind);
    void fetchFeedSignature(CheckKind kind);
    void readFeed(CheckKind kind);
    void offer(CheckKind kind, const std::optional<UpdateItem>& newest);
    std::optional<UpdateItem> newestNewer(const std::vector<UpdateItem>& items) const;
    void checkNewer(const UpdateItem& item) const;
    void checkDownloadable(const UpdateItem& item) const;
    void download(const UpdateItem& item);
    void verifyOnWorker(std::optional<QString> source);
    void verified(const std::shared_ptr<Staged>& job, quint64 generation,
                  const std::optional<DomainError>& failure);
    void runOnWorker(std::function<void()> job);
    void install(Staged staged);
    void relaunchInstalled();
    void refuseOlderFeed(TimePoint expires) const;
    void fail(const DomainError& error, bool show);
    void setSession(bool value);
    void recordCheck(TimePoint feedExpires);
    std::optional<TimePoint> lastCheck() const;
    void scheduleFrom(std::optional<TimePoint> lastCheck);
    void schedule(TimePoint due);
    void runScheduledCheck();

    FeedSettings settings_;
    UpdaterDelegate& delegate_;
    UpdatePrompts& prompts_;
    QSettings store_;
    Fetcher fetcher_;
    Installer installer_; // stages next to the program
    QTimer daily_;

    QUrl feed_;
    QByteArray publicKey_;
    std::optional<Version> ours_;
    bool started_ = false;
    bool session_ = false;
    bool automatic_ = false;
    QBuffer feedBody_;
    QBuffer signatureBody_;
    // The file being downloaded, copied or verified; the worker uses it meanwhile.
    std::shared_ptr<Staged> staging_;
    std::optional<Staged> pending_; // verified, waiting for the program to quit
    // Counts the sessions and the quit: a worker's result for an earlier one is dropped.
    quint64 generation_ = 0;
    std::optional<TimePoint> nextCheck_;
    Inbox inbox_{this, "runInbox"};
    // Copies and verifies the file; one job at a time, joined before the next and on
    // destruction.
    std::thread worker_;
};

} // namespace pelorin::update
