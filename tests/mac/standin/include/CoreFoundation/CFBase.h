#pragma once

// The tests' stand-in of Core Foundation: declarations of the subset this program calls, written
// from Apple's reference documentation (names, signatures and documented semantics only). On
// macOS the real framework is used and none of this is built.
//
// C++ only. Types are shaped as the real headers shape them for C++, so that what the real
// compiler refuses is refused here too: an enum type (CF_ENUM) is a distinct enum with the same
// fixed underlying type; an option type (CF_OPTIONS) is the integer type with an anonymous enum
// of its flags, so flags combine with `|`; legacy constants are plain integers.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char Boolean;
typedef uint16_t UniChar;
// MacTypes, which the real CFBase brings in.
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef int64_t SInt64;
typedef signed long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;
typedef const void* CFTypeRef;
// A result code of the system's services (MacTypes, which the real CFBase brings in).
typedef int32_t OSStatus;

typedef struct {
    CFIndex location;
    CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
    CFRange range = {location, length};
    return range;
}

typedef const struct StandinCFAllocator* CFAllocatorRef;
// Every allocator argument of the stand-in must be this (NULL, as documented for the default).
extern const CFAllocatorRef kCFAllocatorDefault;

typedef const struct StandinCFString* CFStringRef;

typedef const struct StandinCFNull* CFNullRef;
extern const CFNullRef kCFNull;
CFTypeID CFNullGetTypeID(void);

// Polymorphic functions: NULL is never a valid argument (the real ones crash on it).
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CFHashCode CFHash(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);

#ifdef __cplusplus
}
#endif
