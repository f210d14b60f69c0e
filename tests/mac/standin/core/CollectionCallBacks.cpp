/*
 * Forwards each collection callback to the matching polymorphic call and ignores the allocator;
 * retainValue passes on the pointer CFRetain returns.
 */
#include "CollectionCallBacks.h"

namespace standin {

const void* retainValue(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}

void releaseValue(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

Boolean equalValues(const void* a, const void* b) {
    return CFEqual(a, b);
}

CFHashCode hashValue(const void* value) {
    return CFHash(value);
}

} // namespace standin
