// The application as a whole on the Mac: brought to the front when a second start asks for its
// window, and drawn in the dark appearance its window is designed in.
#include "MacPorts.h"

#import <AppKit/AppKit.h>

namespace pelorin::desktop {

void activateApplication() {
    // Raising a window alone leaves a background application behind the front one.
    [NSApp activate];
}

void useDarkAppearance() {
    NSApp.appearance = [NSAppearance appearanceNamed:NSAppearanceNameDarkAqua];
}

} // namespace pelorin::desktop
