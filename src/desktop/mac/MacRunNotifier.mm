// The notice at the end of a run, through the Notification Center. The user's permission is
// asked once, when the first run begins (prepare), never at start-up; afterwards the system
// remembers the answer and is only consulted. Clicking the notice brings the window forward.
// Needs an application bundle: the Notification Center throws for a bare executable, so the
// program makes this notifier only when it has a bundle identifier (MainBundle.cpp).
#include "DesktopLog.h"
#include "MacPorts.h"

#import <Foundation/Foundation.h>
#import <UserNotifications/UserNotifications.h>
#include <functional>

// Runs the latest click handler on the main thread; shows the notice even when the program
// is in front (it only posts one when its window is not). The handler is written on the main
// thread (post) and read there too: the center calls the delegate on a queue of its own.
@interface PelorinNoticeDelegate : NSObject <UNUserNotificationCenterDelegate>
@property(nonatomic, assign) std::function<void()> onClick;
@end

@implementation PelorinNoticeDelegate
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
    didReceiveNotificationResponse:(UNNotificationResponse*)response
             withCompletionHandler:(void (^)(void))completionHandler {
    PelorinNoticeDelegate* delegate = self;
    dispatch_async(dispatch_get_main_queue(), ^{
      const std::function<void()> click = delegate.onClick;
      if (click)
          click();
    });
    completionHandler();
}

- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions))completionHandler {
    completionHandler(UNNotificationPresentationOptionBanner |
                      UNNotificationPresentationOptionSound);
}
@end

namespace pelorin::desktop {

namespace {

NSString* toNSString(const QString& text) {
    return [NSString stringWithCharacters:reinterpret_cast<const unichar*>(text.utf16())
                                   length:NSUInteger(text.size())];
}

class MacRunNotifier final : public RunNotifier {
public:
    MacRunNotifier()
        : delegate_([[PelorinNoticeDelegate alloc] init]) {
        // The delegate must be in place before the application finishes launching for a
        // click on a notice to reach it; the center keeps it only weakly.
        UNUserNotificationCenter.currentNotificationCenter.delegate = delegate_;
    }

    ~MacRunNotifier() override {
        if (UNUserNotificationCenter.currentNotificationCenter.delegate == delegate_)
            UNUserNotificationCenter.currentNotificationCenter.delegate = nil;
    }

    void prepare() override {
        if (asked_)
            return;
        asked_ = true;
        // The system shows its question only while the answer is undetermined.
        [UNUserNotificationCenter.currentNotificationCenter
            requestAuthorizationWithOptions:(UNAuthorizationOptionAlert |
                                             UNAuthorizationOptionSound)
                          completionHandler:^(BOOL granted, NSError* error) {
                            if (!granted)
                                qCInfo(lcDesktop) << "Notices not allowed; none will be posted.";
                            (void)error;
                          }];
    }

    void post(const QString& title, const QString& body, std::function<void()> onClick) override {
        delegate_.onClick = std::move(onClick);
        UNMutableNotificationContent* content = [[UNMutableNotificationContent alloc] init];
        content.title = toNSString(title);
        content.body = toNSString(body);
        content.sound = UNNotificationSound.defaultSound;
        UNNotificationRequest* request =
            [UNNotificationRequest requestWithIdentifier:@"org.pelorin.Pelorin.run"
                                                 content:content
                                                 trigger:nil];
        [UNUserNotificationCenter.currentNotificationCenter
            addNotificationRequest:request
             withCompletionHandler:^(NSError* error) {
               if (error)
                   qCInfo(lcDesktop)
                       << "Notice not posted:" << QString::fromNSString(error.localizedDescription);
             }];
    }

private:
    PelorinNoticeDelegate* delegate_;
    bool asked_ = false;
};

} // namespace

std::unique_ptr<RunNotifier> makeMacRunNotifier() {
    return std::make_unique<MacRunNotifier>();
}

} // namespace pelorin::desktop
