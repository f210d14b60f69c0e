#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct StandinCFBundle* CFBundleRef;

CFTypeID CFBundleGetTypeID(void);
// Get rule: the process's main bundle.
CFBundleRef CFBundleGetMainBundle(void);
// Get rule: the bundle's identifier; NULL when it has none, as for a program started on its
// own rather than from an application bundle.
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);

#ifdef __cplusplus
}
#endif
