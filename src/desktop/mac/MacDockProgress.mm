// Progress on the Dock tile: the items left as the tile's badge (drawn by the system), and a
// progress bar drawn over the application's icon by a content view of our own, which the tile
// redraws only when told to (display). Clearing puts the plain icon back.
#include "MacPorts.h"

#import <AppKit/AppKit.h>
#include <algorithm>

@interface PelorinDockView : NSView
@property(nonatomic) double fraction;
@end

@implementation PelorinDockView
- (void)drawRect:(NSRect)dirty {
    const NSRect bounds = self.bounds;
    [NSApp.applicationIconImage drawInRect:bounds];
    const CGFloat inset = bounds.size.width * 0.1;
    const CGFloat height = bounds.size.height * 0.12;
    const NSRect track =
        NSMakeRect(inset, bounds.size.height * 0.08, bounds.size.width - 2 * inset, height);
    [[NSColor colorWithWhite:0 alpha:0.55] setFill];
    [[NSBezierPath bezierPathWithRoundedRect:track xRadius:height / 2 yRadius:height / 2] fill];
    NSRect done = NSInsetRect(track, 2, 2);
    done.size.width *= std::clamp(self.fraction, 0.0, 1.0);
    [NSColor.controlAccentColor setFill];
    [[NSBezierPath bezierPathWithRoundedRect:done
                                     xRadius:done.size.height / 2
                                     yRadius:done.size.height / 2] fill];
}
@end

namespace pelorin::desktop {

namespace {

class MacDockProgress final : public LauncherProgress {
public:
    ~MacDockProgress() override { clear(); }

    void show(double fraction, int count) override {
        NSDockTile* tile = NSApp.dockTile;
        if (!view_) {
            view_ = [[PelorinDockView alloc]
                initWithFrame:NSMakeRect(0, 0, tile.size.width, tile.size.height)];
            tile.contentView = view_;
        }
        view_.fraction = fraction;
        tile.badgeLabel = count > 0 ? [NSString stringWithFormat:@"%d", count] : nil;
        [tile display];
    }

    void clear() override {
        if (!view_)
            return;
        NSDockTile* tile = NSApp.dockTile;
        tile.contentView = nil;
        tile.badgeLabel = nil;
        [tile display];
        view_ = nil;
    }

private:
    PelorinDockView* view_ = nil;
};

} // namespace

std::unique_ptr<LauncherProgress> makeMacDockProgress() {
    return std::make_unique<MacDockProgress>();
}

} // namespace pelorin::desktop
