/*
 * Declares a key-to-value map that is fixed at creation and afterwards only counted and looked up.
 * Two callback tables, one for keys and one for values, decide how entries are retained, released
 * and compared. Their common fields come from one macro, which is undefined again once both
 * structs are built.
 */
#pragma once

#include "CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

// The fields the key and value callbacks share, in this order; the key callbacks end with a hash.
#define STANDIN_CF_DICTIONARY_CALLBACKS                                                            \
    CFIndex version;                                                                               \
    CFDictionaryRetainCallBack retain;                                                             \
    CFDictionaryReleaseCallBack release;                                                           \
    CFDictionaryCopyDescriptionCallBack copyDescription;                                           \
    CFDictionaryEqualCallBack equal;

// Only keys carry a hash callback, since lookup goes by key. Keys that the equal callback treats
// as the same must also hash the same, or a lookup can miss them.
typedef struct {
    STANDIN_CF_DICTIONARY_CALLBACKS
    CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;

typedef struct {
    STANDIN_CF_DICTIONARY_CALLBACKS
} CFDictionaryValueCallBacks;

#undef STANDIN_CF_DICTIONARY_CALLBACKS

extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

typedef const struct StandinCFDictionary* CFDictionaryRef;

CFTypeID CFDictionaryGetTypeID(void);
// keys and values run in parallel: keys[i] belongs to values[i], and both must hold numValues
// entries. The caller still releases its own references afterwards.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
// Get rule; NULL when the key is absent.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);

#ifdef __cplusplus
}
#endif
