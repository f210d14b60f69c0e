#pragma once

// The tests' stand-in of the Security framework's static code checks: declarations of the calls
// this program makes, written from Apple's reference documentation (Code Signing Services). On
// macOS the real framework is used.

#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct StandinSecStaticCode* SecStaticCodeRef;
typedef const struct StandinSecRequirement* SecRequirementRef;
typedef uint32_t SecCSFlags;

enum : SecCSFlags {
    kSecCSDefaultFlags = 0,
    kSecCSCheckAllArchitectures = 1u << 0,
    kSecCSCheckNestedCode = 1u << 3,
    kSecCSStrictValidate = 1u << 4,
};

// Result codes (Code Signing Services Result Codes).
enum : OSStatus {
    errSecSuccess = 0,
    errSecCSInvalidFlags = -67070,
    errSecCSStaticCodeNotFound = -67068,
    errSecCSUnsigned = -67062,
    errSecCSSignatureFailed = -67061,
    errSecCSReqInvalid = -67052,
    errSecCSReqFailed = -67050,
};

CFTypeID SecStaticCodeGetTypeID(void);
CFTypeID SecRequirementGetTypeID(void);

// Create rule: the static code object of the bundle or file at `path`.
OSStatus SecStaticCodeCreateWithPath(CFURLRef path, SecCSFlags flags, SecStaticCodeRef* staticCode);
// Create rule: a requirement compiled from its text in the code requirement language.
OSStatus SecRequirementCreateWithString(CFStringRef text, SecCSFlags flags,
                                        SecRequirementRef* requirement);
// Validates the code's signature and, when `requirement` is not NULL, that the code satisfies
// it.
OSStatus SecStaticCodeCheckValidity(SecStaticCodeRef staticCode, SecCSFlags flags,
                                    SecRequirementRef requirement);
// Create rule: a text for the user describing `status`, or NULL; `reserved` must be NULL.
CFStringRef SecCopyErrorMessageString(OSStatus status, void* reserved);

#ifdef __cplusplus
}
#endif
