#include "AutoreleasePool.h"

#import <Foundation/Foundation.h>

namespace pelorin {

void runDrained(const std::function<void()>& work) {
    @autoreleasepool {
        work();
    }
}

} // namespace pelorin
