#pragma once

#include "ax/Platform.h"

#ifdef PELORIN_THROUGH_MAC
#include "MacPlatform.h"
#include "Session.h"
#endif

// The port a test drives the application model through: the model itself, or, in the builds of
// a test that define PELORIN_THROUGH_MAC, the macOS backend over the stand-in of its C
// interface, answering from that model. One at a time per test.
class ThroughPlatform {
public:
    explicit ThroughPlatform(ax::Platform& model)
#ifdef PELORIN_THROUGH_MAC
        : session_(model) {
    }
    ax::Platform& platform() {
        return mac_;
    }

private:
    standin::AccessibilitySession session_;
    ax::MacPlatform mac_;
#else
        : model_(model) {
    }
    ax::Platform& platform() {
        return model_;
    }

private:
    ax::Platform& model_;
#endif
};
