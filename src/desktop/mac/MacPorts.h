#pragma once

#include "LauncherProgress.h"
#include "RunNotifier.h"
#include "SleepInhibitor.h"

#include <functional>
#include <memory>

namespace pelorin::desktop {

// The Mac's doors to the desktop (built on Apple only; the sleep inhibitor also over the tests'
// stand-in of the C interfaces).
// A power assertion that keeps the system from idle sleep while held (IOKit, C).
std::unique_ptr<SleepInhibitor> makeMacSleepInhibitor();
// A notice through the Notification Center (UserNotifications, Objective-C++).
std::unique_ptr<RunNotifier> makeMacRunNotifier();
// makeCenterNotifier's notifier when this process has a bundle identifier, which the
// Notification Center needs; none otherwise (Core Foundation, C).
std::unique_ptr<RunNotifier>
makeBundledRunNotifier(const std::function<std::unique_ptr<RunNotifier>()>& makeCenterNotifier);
// The badge and progress bar on the Dock tile (AppKit, Objective-C++).
std::unique_ptr<LauncherProgress> makeMacDockProgress();
// Makes this application the active one, so that its raised window comes to the front
// (AppKit, Objective-C++).
void activateApplication();
// Lets the running instance (the same bundle identifier) activate itself when this, a later
// start, asks it to (AppKit, Objective-C++).
void yieldActivation();
// Gives the application the dark appearance its window is drawn for (AppKit).
void useDarkAppearance();

} // namespace pelorin::desktop
