#pragma once

#include "CFBase.h"
#include "CFError.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct StandinCFURL* CFURLRef;
enum CFURLPathStyle : CFIndex {
    kCFURLPOSIXPathStyle = 0,
    kCFURLHFSPathStyle = 1,
    kCFURLWindowsPathStyle = 2
};

CFTypeID CFURLGetTypeID(void);
// NULL when the string is not a valid URL.
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
// Get rule: the string the URL was made from (relative to its base, if any).
CFStringRef CFURLGetString(CFURLRef anURL);
CFURLRef CFURLGetBaseURL(CFURLRef anURL);
CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);

// Resource values of file URLs. Each URL object caches the values it has read and keeps them
// until its cache is cleared; setting a value writes it to the file and leaves the cache as it
// was. Only kCFURLHasHiddenExtensionKey (read and set) and
// kCFURLVolumeAvailableCapacityForImportantUsageKey (read only: a CFNumber of bytes, for the
// volume of the file or folder, which must exist) are supported. Failures return false and,
// when `error` is not NULL, a CFError the caller releases.
extern const CFStringRef kCFURLHasHiddenExtensionKey;
extern const CFStringRef kCFURLVolumeAvailableCapacityForImportantUsageKey;
Boolean CFURLCopyResourcePropertyForKey(CFURLRef url, CFStringRef key,
                                        void* propertyValueTypeRefPtr, CFErrorRef* error);
Boolean CFURLSetResourcePropertyForKey(CFURLRef url, CFStringRef key, CFTypeRef propertyValue,
                                       CFErrorRef* error);
void CFURLClearResourcePropertyCacheForKey(CFURLRef url, CFStringRef key);
void CFURLClearResourcePropertyCache(CFURLRef url);

#ifdef __cplusplus
}
#endif
