// The application as a whole on the Mac: brought to the front when a second start asks for its
// window, and drawn in the dark appearance its window is designed in.
// Since macOS 14 activation is a request, granted when the active application yields to the
// one asking: a second start yields to Pelorin's bundle identifier before it knocks.
#include "MacPorts.h"

#import <AppKit/AppKit.h>

namespace pelorin::desktop {

void activateApplication() {
    // Raising a window alone leaves a background application behind the front one.
    [NSApp activate];
}

void yieldActivation() {
    NSString* identifier = NSBundle.mainBundle.bundleIdentifier;
    if (identifier)
        [NSApp yieldActivationToApplicationWithBundleIdentifier:identifier];
}

void useDarkAppearance() {
    NSApp.appearance = [NSAppearance appearanceNamed:NSAppearanceNameDarkAqua];
}

} // namespace pelorin::desktop
