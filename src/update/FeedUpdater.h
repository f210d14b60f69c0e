#pragma once

#include "FeedSettings.h"
#include "Fetch.h"
#include "Installer.h"
#include "UpdateFramework.h"
#include "UpdatePrompts.h"

#include <QObject>
#include <QSettings>
#include <QTimer>
#include <QVersionNumber>
#include <optional>

namespace pelorin::update {

// The program's own update framework: reads an RSS feed, offers a newer version, downloads
// it, verifies its length and Ed25519 signature, stages it next to the installed program and
// swaps it in on relaunch (or when the program quits). Checks once a day when automatic
// checks are on. Main thread only.
class FeedUpdater : public QObject, public Updater {
    Q_OBJECT
public:
    static constexpr std::chrono::hours checkInterval{24};
    // A scheduled check refused while the program was busy is tried again this much later.
    static constexpr std::chrono::hours retryInterval{1};

    FeedUpdater(FeedSettings settings, UpdaterDelegate& delegate, UpdatePrompts& prompts,
                QObject* parent = nullptr);

    void start() override;
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    void setAutomaticallyChecksForUpdates(bool value) override;
    bool canCheckForUpdates() const override { return started_ && !session_; }
    Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) override;
    Subscription observeAutomaticallyChecksForUpdates(std::function<void(bool)> observer) override;

    void checkForUpdates(CheckKind kind);
    // When the next automatic check is due; none while automatic checks are off.
    std::optional<TimePoint> nextScheduledCheck() const { return nextCheck_; }
    // Swaps in an update that was staged but not relaunched into; runs as the program quits.
    void installPendingUpdate();

signals:
    void canCheckChanged(bool value);
    void automaticChecksChanged(bool value);

private:
    bool begin(CheckKind kind);
    void offerNewest(CheckKind kind, const QByteArray& feed);
    std::optional<UpdateItem> newestNewer(const std::vector<UpdateItem>& items) const;
    void download(const UpdateItem& item);
    void install(const UpdateItem& item, const QByteArray& data);
    void fail(const DomainError& error, bool show);
    void setSession(bool value);
    void recordCheck();
    std::optional<TimePoint> lastCheck() const;
    void scheduleFrom(std::optional<TimePoint> lastCheck);
    void schedule(TimePoint due);
    void runScheduledCheck();

    FeedSettings settings_;
    UpdaterDelegate& delegate_;
    UpdatePrompts& prompts_;
    QSettings store_;
    Fetcher fetcher_;
    Installer installer_;
    QTimer daily_;

    QUrl feed_;
    QByteArray publicKey_;
    QVersionNumber ours_;
    bool started_ = false;
    bool session_ = false;
    bool automatic_ = false;
    bool pendingInstall_ = false;
    std::optional<TimePoint> nextCheck_;
};

} // namespace pelorin::update
