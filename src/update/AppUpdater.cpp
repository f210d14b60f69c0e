#include "AppUpdater.h"

#if defined(__APPLE__)
#include "SparkleUpdater.h"
#else
#include "FeedController.h"
#endif

#include <QMetaObject>

namespace pelorin {

AppUpdater::AppUpdater(update::UpdatePrompts& prompts, update::ControllerFactory makeController,
                       QObject* parent)
    : InstallGate(parent)
    , prompts_(prompts)
    , makeController_(std::move(makeController)) {}

AppUpdater::AppUpdater(update::UpdatePrompts& prompts, QObject* parent)
    : AppUpdater(prompts, platformFramework(prompts), parent) {}

// Sparkle shows its own windows: on the Mac the prompts serve only the busy alert.
update::ControllerFactory AppUpdater::platformFramework(update::UpdatePrompts& prompts) {
#if defined(__APPLE__)
    Q_UNUSED(prompts);
    return update::sparkleControllerFactory();
#else
    return update::FeedController::factory(prompts);
#endif
}

AppUpdater::~AppUpdater() = default;

update::UpdateController& AppUpdater::controller() {
    if (!controller_)
        controller_ = makeController_(*this);
    return *controller_;
}

void AppUpdater::start(QueueModel* model) {
    model_ = model;
    if (started_)
        return;
    try {
        controller().updater().start();
    } catch (const Error& e) {
        configurationError_ = startFailurePrefix + e.description();
        emit configurationErrorChanged();
        return;
    }
    started_ = true;
    // Through the ordinary setter: the framework is handed its own value back once.
    setAutomaticallyChecks(controller().updater().automaticallyChecksForUpdates());
    observeFramework();
}

// Values arrive through the event loop, never inside the framework's own notification, and
// stop arriving once this object is gone (it is the context of every queued call).
void AppUpdater::observeFramework() {
    auto& updater = controller().updater();
    observations_.push_back(updater.observeCanCheckForUpdates([this](bool value) {
        QMetaObject::invokeMethod(
            this, [this, value] { setCanCheck(value); }, Qt::QueuedConnection);
    }));
    observations_.push_back(updater.observeAutomaticallyChecksForUpdates([this](bool value) {
        QMetaObject::invokeMethod(
            this,
            [this, value] {
                // The echo of a value written from here ends at this comparison.
                if (value != automaticallyChecks_)
                    setAutomaticallyChecks(value);
            },
            Qt::QueuedConnection);
    }));
}

void AppUpdater::setAutomaticallyChecks(bool value) {
    automaticallyChecks_ = value;
    emit automaticallyChecksChanged();
    if (started_)
        controller().updater().setAutomaticallyChecksForUpdates(value);
}

void AppUpdater::check() {
    if (!canCheck_ || busy())
        return;
    controller().checkForUpdates();
}

bool AppUpdater::busy() const {
    return model_ && (model_->running() || model_->loading());
}

std::optional<DomainError> AppUpdater::updateCheckRefusal(update::CheckKind) {
    if (busy())
        return DomainError(errorDomain, busyErrorCode, busyErrorText);
    return std::nullopt;
}

void AppUpdater::willInstallUpdate(const update::UpdateItem&) {
    setInstalling(true);
}

void AppUpdater::didAbortWithError(const Error&) {
    setInstalling(false);
}

bool AppUpdater::shouldRelaunchApplication() {
    if (busy()) {
        prompts_.alert(busyAlertMessage, busyAlertInformative);
        return false;
    }
    if (model_) {
        // The new program reads the list as soon as it starts.
        model_->persist();
        model_->waitUntilSaved();
    }
    return true;
}

void AppUpdater::setCanCheck(bool value) {
    canCheck_ = value;
    emit canCheckChanged();
}

void AppUpdater::setInstalling(bool value) {
    installing_ = value;
    emit installingChanged();
}

} // namespace pelorin
