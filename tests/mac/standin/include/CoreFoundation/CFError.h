#pragma once

#include "CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct StandinCFError* CFErrorRef;
typedef CFStringRef CFErrorDomain;

CFTypeID CFErrorGetTypeID(void);
// Get rule.
CFErrorDomain CFErrorGetDomain(CFErrorRef err);
CFIndex CFErrorGetCode(CFErrorRef err);
// Create rule: a text for the user.
CFStringRef CFErrorCopyDescription(CFErrorRef err);

#ifdef __cplusplus
}
#endif
