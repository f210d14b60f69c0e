#pragma once

#include "ax/Platform.h"

// The stand-in's accessibility functions answer from an application model (the simulated
// application, or any in-memory tree) through its port: one request of the model per request
// of the C interface, so that the model's counters compare with a direct use of it.
namespace standin {

// Connects the C interface to `application` for the life of the object; one at a time.
class AccessibilitySession {
public:
    explicit AccessibilitySession(ax::Platform& application);
    ~AccessibilitySession();
    AccessibilitySession(const AccessibilitySession&) = delete;
    AccessibilitySession& operator=(const AccessibilitySession&) = delete;
};

// A hung application: every request to one of its elements answers kAXErrorCannotComplete
// after that element's own time-out, or the process default (see
// AXUIElementSetMessagingTimeout), without reaching the model.
void setHung(bool hung);
// The seconds that requests have waited on a hung application since the session began
// (counted, never slept).
double waited();
// NSRunningApplication's answer for `pid`: an application whose bundle is the folder at `path`
// (empty: an application without a bundle). A pid never set has no running application.
// Cleared when a session opens.
void setApplicationBundle(std::int32_t pid, const QString& path);
// The system's default messaging time-out, which applies while none is set.
constexpr double systemDefaultTimeout = ax::defaultMessagingTimeout;

} // namespace standin
