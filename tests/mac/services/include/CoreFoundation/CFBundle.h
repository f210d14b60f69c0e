#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct StandinCFBundle* CFBundleRef;

// The information key of the build ("CFBundleVersion").
extern const CFStringRef kCFBundleVersionKey;

CFTypeID CFBundleGetTypeID(void);
// Get rule: the process's main bundle.
CFBundleRef CFBundleGetMainBundle(void);
// Create rule: the bundle at bundleURL; NULL when no folder is there. Its information is its
// Contents/Info.plist (XML; the stand-in keeps the texts, integers and booleans of the top
// dictionary), none when that is missing or does not parse. A new object each time (the real
// one may give a cached bundle, retained).
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// Get rule: the value of `key` in the bundle's information; NULL when it has none.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
// Get rule: the bundle's identifier; NULL when it has none, as for a program started on its
// own rather than from an application bundle.
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);

#ifdef __cplusplus
}
#endif
