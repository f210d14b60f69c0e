#pragma once

#include "LauncherProgress.h"
#include "RunNotifier.h"
#include "SleepInhibitor.h"

#include <memory>

namespace pelorin::desktop {

// The Mac's doors to the desktop (built on Apple only; the sleep inhibitor also over the tests'
// stand-in of the C interfaces).
// A power assertion that keeps the system from idle sleep while held (IOKit, C).
std::unique_ptr<SleepInhibitor> makeMacSleepInhibitor();
// A notice through the Notification Center (UserNotifications, Objective-C++).
std::unique_ptr<RunNotifier> makeMacRunNotifier();
// The badge and progress bar on the Dock tile (AppKit, Objective-C++).
std::unique_ptr<LauncherProgress> makeMacDockProgress();
// Makes this application the active one, so that its raised window comes to the front
// (AppKit, Objective-C++).
void activateApplication();
// Gives the application the dark appearance its window is drawn for (AppKit).
void useDarkAppearance();

} // namespace pelorin::desktop
