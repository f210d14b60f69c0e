/*
 * Declares an array that is fixed once made: a callback table given at creation decides how
 * elements are retained, released and compared, and the count and index calls only read.
 */
#pragma once

#include "CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFArrayEqualCallBack)(const void* value1, const void* value2);

typedef struct {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
} CFArrayCallBacks;

// Retains on insertion, releases on removal, compares with CFEqual.
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

typedef const struct StandinCFArray* CFArrayRef;

CFTypeID CFArrayGetTypeID(void);
// The caller keeps its own references to the values and must still release them; with
// kCFTypeArrayCallBacks the array holds one more on each element.
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef theArray);
// Get rule: the array keeps the value.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);

#ifdef __cplusplus
}
#endif
