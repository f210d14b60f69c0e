/*
 * Passes the port's calls on to the framework, and carries the framework's questions and value
 * changes back. Questions are answered by the delegate, and changes fan out to two observer maps
 * that share one key counter. Starting is refused before the framework is touched when the feed or
 * key is empty.
 */
#include "SparkleUpdater.h"

#include "FeedErrors.h"

namespace pelorin::update {

// Trimming here means that a feed or key made only of white space counts as missing in start().
SparkleUpdater::SparkleUpdater(UpdaterDelegate& delegate, QString feed, QString publicKey)
    : delegate_(delegate)
    , feed_(std::move(feed).trimmed())
    , publicKey_(std::move(publicKey).trimmed()) {}

void SparkleUpdater::setFramework(std::unique_ptr<SparkleFramework> framework) {
    framework_ = std::move(framework);
}

void SparkleUpdater::checkForUpdates() {
    framework_->checkForUpdates();
}

// The same texts as the feed updater's, so that both platforms say alike that a build has
// no updates set up.
void SparkleUpdater::start() {
    if (feed_.isEmpty())
        throw feedError(FeedErrorCode::configuration,
                        QStringLiteral("更新情報のアドレスが設定されていません。"));
    if (publicKey_.isEmpty())
        throw feedError(FeedErrorCode::configuration,
                        QStringLiteral("更新の公開鍵が設定されていません。"));
    // The framework reports failure as a value; it becomes an exception here, like the two
    // refusals above.
    if (auto failure = framework_->startUpdater())
        throw *failure;
}

bool SparkleUpdater::automaticallyChecksForUpdates() const {
    return framework_->automaticallyChecksForUpdates();
}

void SparkleUpdater::setAutomaticallyChecksForUpdates(bool value) {
    framework_->setAutomaticallyChecksForUpdates(value);
}

bool SparkleUpdater::canCheckForUpdates() const {
    return framework_->canCheckForUpdates();
}

Subscription SparkleUpdater::observeCanCheckForUpdates(std::function<void(bool)> observer) {
    return observe(canCheckObservers_, canCheckForUpdates(), std::move(observer));
}

Subscription
SparkleUpdater::observeAutomaticallyChecksForUpdates(std::function<void(bool)> observer) {
    return observe(automaticObservers_, automaticallyChecksForUpdates(), std::move(observer));
}

std::optional<DomainError> SparkleUpdater::mayPerformUpdateCheck(SparkleCheck check) {
    return delegate_.updateCheckRefusal(checkKindOf(check));
}

void SparkleUpdater::willInstallUpdate(const UpdateItem& item) {
    delegate_.willInstallUpdate(item);
}

void SparkleUpdater::didAbortWithError(const DomainError& error) {
    delegate_.didAbortWithError(error);
}

// The two questions are opposites: a delegate that allows the relaunch (true) gives false here, so
// nothing is postponed.
bool SparkleUpdater::shouldPostponeRelaunch() {
    return !delegate_.shouldRelaunchApplication();
}

void SparkleUpdater::canCheckForUpdatesChanged(bool value) {
    notify(canCheckObservers_, value);
}

void SparkleUpdater::automaticallyChecksForUpdatesChanged(bool value) {
    notify(automaticObservers_, value);
}

Subscription SparkleUpdater::observe(Observers& observers, bool current,
                                     std::function<void(bool)> observer) {
    // The observer hears the current value before it is registered, so if it throws, nothing stays
    // in the map.
    observer(current);
    const int key = nextObserver_++;
    observers.emplace(key, std::move(observer));
    // Holds a reference to this updater's own map, so the subscription has to end while the
    // updater still exists.
    return Subscription([&observers, key] { observers.erase(key); });
}

// A copy, so that an observer may end its own subscription meanwhile.
void SparkleUpdater::notify(const Observers& observers, bool value) {
    // An observer removed during the round is still called in it; one added waits for the next
    // change.
    const Observers current = observers;
    for (const auto& [key, observer] : current)
        observer(value);
}

CheckKind checkKindOf(SparkleCheck check) {
    // UpdatesInBackground and UpdateInformation both become Scheduled.
    return check == SparkleCheck::Updates ? CheckKind::UserInitiated : CheckKind::Scheduled;
}

} // namespace pelorin::update
