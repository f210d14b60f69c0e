#pragma once

#include <CoreFoundation/CFBase.h>

// The callbacks behind the collections' kCFType…CallBacks constants: a collection retains what
// it holds, releases it when freed, and compares and hashes it as CFEqual and CFHash do.
namespace standin {

const void* retainValue(CFAllocatorRef allocator, const void* value);
void releaseValue(CFAllocatorRef allocator, const void* value);
Boolean equalValues(const void* a, const void* b);
CFHashCode hashValue(const void* value);

} // namespace standin
