#pragma once

#include "UpdateFramework.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pelorin::update {

// Sparkle's standard controller (SPUStandardUpdaterController and its SPUUpdater) as plain
// values: what the Objective-C++ side forwards, one call each, on the main thread.
class SparkleFramework {
public:
    virtual ~SparkleFramework() = default;
    // -[SPUUpdater startUpdater:]: nothing, or the NSError's domain, code and description.
    virtual std::optional<DomainError> startUpdater() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
    virtual bool canCheckForUpdates() const = 0;
    // -[SPUStandardUpdaterController checkForUpdates:]
    virtual void checkForUpdates() = 0;
};

// Sparkle's kinds of update check (SPUUpdateCheck), by their values.
enum class SparkleCheck : long { Updates = 0, UpdatesInBackground = 1, UpdateInformation = 2 };

// The update port over Sparkle 2. The controller and its updater are Sparkle's; what Sparkle
// asks of its updater delegate is answered here from the port's hooks, and the values it
// publishes through key-value observing reach the port's observers from here.
class SparkleUpdater final : public UpdateController, public Updater {
public:
    // `feed` and `publicKey` are the build's (the Info.plist's SUFeedURL and SUPublicEDKey):
    // without them Sparkle is not started, and the start says that updates are not set up.
    SparkleUpdater(UpdaterDelegate& delegate, QString feed, QString publicKey);

    // The framework this updater drives; set once, before any other call.
    void setFramework(std::unique_ptr<SparkleFramework> framework);

    Updater& updater() override { return *this; }
    void checkForUpdates() override;

    void start() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;
    bool canCheckForUpdates() const override;
    Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) override;
    Subscription observeAutomaticallyChecksForUpdates(std::function<void(bool)> observer) override;

    // The updater delegate's answers (SPUUpdaterDelegate).
    // updater:mayPerformUpdateCheck:error: — the refusal, or nothing when the check may run.
    std::optional<DomainError> mayPerformUpdateCheck(SparkleCheck check);
    // updater:willInstallUpdate:
    void willInstallUpdate(const UpdateItem& item);
    // updater:didAbortWithError:
    void didAbortWithError(const DomainError& error);
    // updater:shouldPostponeRelaunchForUpdate:untilInvokingBlock: — true while the program may
    // not be relaunched. The relaunch is then never resumed from here: Sparkle's installer puts
    // the update in place when the program quits.
    bool shouldPostponeRelaunch();

    // Key-value observing of canCheckForUpdates and automaticallyChecksForUpdates.
    void canCheckForUpdatesChanged(bool value);
    void automaticallyChecksForUpdatesChanged(bool value);

private:
    using Observers = std::map<int, std::function<void(bool)>>;
    Subscription observe(Observers& observers, bool current, std::function<void(bool)> observer);
    static void notify(const Observers& observers, bool value);

    UpdaterDelegate& delegate_;
    QString feed_;
    QString publicKey_;
    // Declared before the observers, so that none is left when the framework goes.
    std::unique_ptr<SparkleFramework> framework_;
    Observers canCheckObservers_;
    Observers automaticObservers_;
    int nextObserver_ = 0;
};

// The check kind the port's hook is asked with: only Sparkle's own user-initiated check is
// the user's.
CheckKind checkKindOf(SparkleCheck check);

#if defined(__APPLE__)
// The standard controller over Sparkle.framework, from the build's feed and key
// (mac/SparkleController.mm).
ControllerFactory sparkleControllerFactory();
#endif

} // namespace pelorin::update
