// Keeps the Mac from sleeping while idle during a run: one IOKit power assertion of the type
// "prevent user idle system sleep", created on hold and released on release (or when the
// inhibitor goes). Sleep the user asks for (the lid, the menu) still happens, as it should.
#include "DesktopLog.h"
#include "MacPorts.h"
#include "mac/CFText.h"

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/pwr_mgt/IOPMLib.h>

namespace pelorin::desktop {

namespace {

class MacSleepInhibitor final : public SleepInhibitor {
public:
    ~MacSleepInhibitor() override { release(); }

    void hold(const QString& reason) override {
        if (held_)
            return;
        // Ours to release once the assertion has it.
        const cf::Owned<CFStringRef> name = cf::stringOf(reason);
        if (!name) {
            qCWarning(lcDesktop) << "Cannot keep the system awake: no name for the assertion.";
            return;
        }
        const IOReturn result = IOPMAssertionCreateWithName(
            kIOPMAssertionTypePreventUserIdleSystemSleep, kIOPMAssertionLevelOn, name.get(), &id_);
        held_ = result == kIOReturnSuccess;
        if (!held_)
            qCWarning(lcDesktop) << "Cannot keep the system awake: IOKit error" << result;
    }

    void release() override {
        if (!held_)
            return;
        IOPMAssertionRelease(id_);
        held_ = false;
    }

private:
    IOPMAssertionID id_ = 0;
    bool held_ = false;
};

} // namespace

std::unique_ptr<SleepInhibitor> makeMacSleepInhibitor() {
    return std::make_unique<MacSleepInhibitor>();
}

} // namespace pelorin::desktop
