#pragma once

// The tests' stand-in of IOKit's power assertions: declarations of the calls this program
// makes, written from Apple's reference documentation. On macOS the real framework is used.

#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int IOReturn;
typedef uint32_t IOPMAssertionID;
typedef uint32_t IOPMAssertionLevel;

enum { kIOPMAssertionLevelOff = 0, kIOPMAssertionLevelOn = 255 };

#define kIOReturnSuccess 0
#define kIOReturnBadArgument ((IOReturn)0xe00002c2)
#define kIOReturnNotFound ((IOReturn)0xe00002f0)

// Prevents the system from sleeping because the user is idle; the display may still sleep. A
// constant string made by CFSTR, as in the real header: nothing may take its address.
#define kIOPMAssertionTypePreventUserIdleSystemSleep CFSTR("PreventUserIdleSystemSleep")

// Creates an assertion of `AssertionType` at `AssertionLevel`; `AssertionName` is shown to the
// user (the assertion keeps its own reference). The assertion lasts until it is released.
IOReturn IOPMAssertionCreateWithName(CFStringRef AssertionType, IOPMAssertionLevel AssertionLevel,
                                     CFStringRef AssertionName, IOPMAssertionID* AssertionID);
IOReturn IOPMAssertionRelease(IOPMAssertionID AssertionID);

#ifdef __cplusplus
}
#endif
