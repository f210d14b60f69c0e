#include "MacWorkspace.h"

#import <AppKit/AppKit.h>

namespace ax::mac {

std::vector<std::int32_t> runningProcesses(const QString& bundleID) {
    std::vector<std::int32_t> pids;
    @autoreleasepool {
        NSArray<NSRunningApplication*>* apps =
            [NSRunningApplication runningApplicationsWithBundleIdentifier:bundleID.toNSString()];
        for (NSRunningApplication* app in apps)
            if (app.processIdentifier != -1 && !app.terminated)
                pids.push_back(app.processIdentifier);
    }
    return pids;
}

std::optional<QString> bundlePath(std::int32_t pid) {
    @autoreleasepool {
        NSRunningApplication* app =
            [NSRunningApplication runningApplicationWithProcessIdentifier:pid];
        if (!app || app.terminated)
            return std::nullopt;
        NSURL* bundle = app.bundleURL;
        return bundle.fileURL ? QString::fromNSString(bundle.path) : QString();
    }
}

void openAccessibilityPane() {
    @autoreleasepool {
        NSURL* pane = [NSURL URLWithString:@"x-apple.systempreferences:"
                                           @"com.apple.preference.security?Privacy_Accessibility"];
        [[NSWorkspace sharedWorkspace] openURL:pane];
    }
}

} // namespace ax::mac
