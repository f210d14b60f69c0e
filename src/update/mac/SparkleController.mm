// Sparkle 2 behind the update port: its standard controller with its own windows, and an
// updater delegate that only carries Sparkle's questions to SparkleUpdater and its answers
// back. Main thread only, as Sparkle is.
#include "SparkleUpdater.h"
#include "UpdateBuildSettings.h"

#import <Foundation/Foundation.h>
#include <QUrl>
#import <Sparkle/Sparkle.h>

using pelorin::DomainError;
using pelorin::update::SparkleCheck;
using pelorin::update::SparkleUpdater;

namespace {

QString text(NSString* value) {
    return value ? QString::fromNSString(value) : QString();
}

NSError* nsError(const DomainError& error) {
    return
        [NSError errorWithDomain:error.domain().toNSString()
                            code:error.code()
                        userInfo:@{NSLocalizedDescriptionKey : error.description().toNSString()}];
}

DomainError domainError(NSError* error) {
    return DomainError(text(error.domain), int(error.code), text(error.localizedDescription));
}

pelorin::update::UpdateItem updateItem(SUAppcastItem* item) {
    pelorin::update::UpdateItem made;
    made.version = text(item.versionString);
    made.shortVersion = text(item.displayVersionString);
    made.notes = text(item.itemDescription);
    if (item.fileURL)
        made.url = QUrl::fromNSURL(item.fileURL);
    if (item.contentLength > 0)
        made.length = qint64(item.contentLength);
    return made;
}

NSString* const canCheckKey = NSStringFromSelector(@selector(canCheckForUpdates));
NSString* const automaticKey = NSStringFromSelector(@selector(automaticallyChecksForUpdates));
// Tells our own observations apart from any a superclass may have made.
char observationTag;
void* const observationContext = &observationTag;

} // namespace

// The updater's delegate and the observer of its two values.
@interface PelorinSparkleDelegate : NSObject <SPUUpdaterDelegate>
- (instancetype)initWithAnswers:(SparkleUpdater*)answers;
- (void)observe:(SPUUpdater*)updater;
- (void)stopObserving:(SPUUpdater*)updater;
@end

@implementation PelorinSparkleDelegate {
    SparkleUpdater* _answers; // cleared when the controller goes
}

- (instancetype)initWithAnswers:(SparkleUpdater*)answers {
    if ((self = [super init]))
        _answers = answers;
    return self;
}

- (void)observe:(SPUUpdater*)updater {
    [updater addObserver:self
              forKeyPath:canCheckKey
                 options:NSKeyValueObservingOptionNew
                 context:observationContext];
    [updater addObserver:self
              forKeyPath:automaticKey
                 options:NSKeyValueObservingOptionNew
                 context:observationContext];
}

- (void)stopObserving:(SPUUpdater*)updater {
    [updater removeObserver:self forKeyPath:canCheckKey context:observationContext];
    [updater removeObserver:self forKeyPath:automaticKey context:observationContext];
    _answers = nullptr;
}

- (void)observeValueForKeyPath:(NSString*)keyPath
                      ofObject:(id)object
                        change:(NSDictionary<NSKeyValueChangeKey, id>*)change
                       context:(void*)context {
    if (context != observationContext) {
        [super observeValueForKeyPath:keyPath ofObject:object change:change context:context];
        return;
    }
    if (!_answers)
        return;
    const bool value = [change[NSKeyValueChangeNewKey] boolValue];
    if ([keyPath isEqualToString:canCheckKey])
        _answers->canCheckForUpdatesChanged(value);
    else if ([keyPath isEqualToString:automaticKey])
        _answers->automaticallyChecksForUpdatesChanged(value);
}

- (BOOL)updater:(SPUUpdater*)updater
    mayPerformUpdateCheck:(SPUUpdateCheck)updateCheck
                    error:(NSError* __autoreleasing*)error {
    if (!_answers)
        return NO;
    const auto refusal = _answers->mayPerformUpdateCheck(SparkleCheck(long(updateCheck)));
    if (!refusal)
        return YES;
    // Sparkle shows the description of a refused user-initiated check.
    if (error)
        *error = nsError(*refusal);
    return NO;
}

- (void)updater:(SPUUpdater*)updater willInstallUpdate:(SUAppcastItem*)item {
    if (_answers)
        _answers->willInstallUpdate(updateItem(item));
}

- (void)updater:(SPUUpdater*)updater didAbortWithError:(NSError*)error {
    if (_answers)
        _answers->didAbortWithError(domainError(error));
}

- (BOOL)updater:(SPUUpdater*)updater
    shouldPostponeRelaunchForUpdate:(SUAppcastItem*)item
                 untilInvokingBlock:(void (^)(void))installHandler {
    return _answers ? _answers->shouldPostponeRelaunch() : YES;
}

@end

namespace pelorin::update {

namespace {

// SPUStandardUpdaterController, made without starting its updater, with no delegate for
// Sparkle's own windows (SPUStandardUserDriver, used unchanged).
class StandardController final : public SparkleFramework {
public:
    explicit StandardController(SparkleUpdater& answers)
        : delegate_([[PelorinSparkleDelegate alloc] initWithAnswers:&answers])
        , controller_([[SPUStandardUpdaterController alloc] initWithStartingUpdater:NO
                                                                    updaterDelegate:delegate_
                                                                 userDriverDelegate:nil]) {
        [delegate_ observe:controller_.updater];
    }
    ~StandardController() override { [delegate_ stopObserving:controller_.updater]; }
    StandardController(const StandardController&) = delete;
    StandardController& operator=(const StandardController&) = delete;

    std::optional<DomainError> startUpdater() override {
        NSError* error = nil;
        if ([controller_.updater startUpdater:&error])
            return std::nullopt;
        return domainError(error);
    }
    bool automaticallyChecksForUpdates() const override {
        return controller_.updater.automaticallyChecksForUpdates;
    }
    void setAutomaticallyChecksForUpdates(bool value) override {
        controller_.updater.automaticallyChecksForUpdates = value;
    }
    bool canCheckForUpdates() const override { return controller_.updater.canCheckForUpdates; }
    void checkForUpdates() override { [controller_ checkForUpdates:nil]; }

private:
    // The updater holds its delegate weakly: this keeps it.
    PelorinSparkleDelegate* delegate_;
    SPUStandardUpdaterController* controller_;
};

} // namespace

ControllerFactory sparkleControllerFactory() {
    return [](UpdaterDelegate& delegate) -> std::unique_ptr<UpdateController> {
        auto updater =
            std::make_unique<SparkleUpdater>(delegate, QStringLiteral(PELORIN_UPDATE_FEED),
                                             QStringLiteral(PELORIN_UPDATE_PUBLIC_KEY));
        updater->setFramework(std::make_unique<StandardController>(*updater));
        return updater;
    };
}

} // namespace pelorin::update
