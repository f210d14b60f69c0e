#pragma once

#include "ax/Platform.h"

namespace ax {

// The accessibility port over the macOS accessibility C interface (ApplicationServices) and
// Core Foundation. Elements are retained AXUIElementRefs (see mac/MacElement.h); the platform
// itself keeps only the messaging time-out last set (for the budget of a batch), so any thread
// may call it. docs/macos.md maps every call onto the C
// interface with its ownership rule.
//
// Time-out: a time-out set on an application element covers that object only, not the elements
// read from it, so setMessagingTimeout also sets it on the system-wide element, which makes it
// the default of every request of this process. The program drives one application, so the
// process-wide default is that application's time-out.
class MacPlatform final : public Platform {
public:
    using Now = std::chrono::steady_clock::time_point (*)();
    // `now` measures a batch's budget (the tests' stand-in waits on a clock of its own).
    explicit MacPlatform(Now now = std::chrono::steady_clock::now)
        : now_(now) {}

    bool isProcessTrusted() override;
    void promptForTrust() override;
    std::vector<std::int32_t> runningApplications(const QString& bundleID) override;
    Element applicationElement(std::int32_t pid) override;
    // From the Info.plist of the bundle NSRunningApplication gives for the pid.
    ErrorCode applicationVersion(std::int32_t pid, QString& version) override;
    void setMessagingTimeout(const Element& application, double seconds) override;
    Reading copyAttributeValue(const Element& element, const QString& attribute) override;
    std::vector<Reading> copyMultipleAttributeValues(const Element& element,
                                                     const QStringList& attributes) override;
    // One synchronous request per element; between elements the batch stops once cancelled
    // or past its budget (callBudgetInTimeOuts of the time-out last set).
    std::vector<std::vector<Reading>>
    copyMultipleAttributeValuesOfEach(const std::vector<Element>& elements,
                                      const QStringList& attributes) override;
    ErrorCode copyAttributeNames(const Element& element, QStringList& names) override;
    ErrorCode pid(const Element& element, std::int32_t& pid) override;
    ErrorCode setAttributeValue(const Element& element, const QString& attribute,
                                const Value& value) override;
    ErrorCode performAction(const Element& element, const QString& action) override;
    ErrorCode copyActionNames(const Element& element, QStringList& names) override;
    void openAccessibilitySettings() override;

private:
    Now now_;
    // The system's default until a time-out is set.
    std::atomic<double> timeoutSeconds_{defaultMessagingTimeout};
};

} // namespace ax
