#pragma once

#include "ax/Platform.h"

namespace ax {

// The accessibility port over the macOS accessibility C interface (ApplicationServices) and
// Core Foundation. Elements are retained AXUIElementRefs (see mac/MacElement.h); the platform
// itself keeps no state, so any thread may call it. docs/macos.md maps every call onto the C
// interface with its ownership rule.
//
// Time-out: a time-out set on an application element covers that object only, not the elements
// read from it, so setMessagingTimeout also sets it on the system-wide element, which makes it
// the default of every request of this process. The program drives one application, so the
// process-wide default is that application's time-out.
class MacPlatform final : public Platform {
public:
    MacPlatform() = default;

    bool isProcessTrusted() override;
    void promptForTrust() override;
    std::vector<std::int32_t> runningApplications(const QString& bundleID) override;
    Element applicationElement(std::int32_t pid) override;
    void setMessagingTimeout(const Element& application, double seconds) override;
    Reading copyAttributeValue(const Element& element, const QString& attribute) override;
    std::vector<Reading> copyMultipleAttributeValues(const Element& element,
                                                     const QStringList& attributes) override;
    ErrorCode copyAttributeNames(const Element& element, QStringList& names) override;
    ErrorCode pid(const Element& element, std::int32_t& pid) override;
    ErrorCode setAttributeValue(const Element& element, const QString& attribute,
                                const Value& value) override;
    ErrorCode performAction(const Element& element, const QString& action) override;
    ErrorCode copyActionNames(const Element& element, QStringList& names) override;
    void openAccessibilitySettings() override;
};

} // namespace ax
