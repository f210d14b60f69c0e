#include "FileReveal.h"

#import <AppKit/AppKit.h>

namespace pelorin::desktop {

namespace {

// The Finder opens a window on the file's folder with the file selected.
class MacFileReveal final : public FileReveal {
public:
    void reveal(const QString& path) override {
        @autoreleasepool {
            NSURL* url = [NSURL fileURLWithPath:path.toNSString()];
            [[NSWorkspace sharedWorkspace] activateFileViewerSelectingURLs:@[ url ]];
        }
    }
};

} // namespace

std::unique_ptr<FileReveal> makeFileReveal() {
    return std::make_unique<MacFileReveal>();
}

} // namespace pelorin::desktop
