#include "Object.h"
#include "StandinPower.h"
#include "Text.h"

#include <IOKit/pwr_mgt/IOPMLib.h>
#include <map>
#include <mutex>

namespace {

using standin::textOf;

struct Held {
    CFStringRef type; // retained
    CFStringRef name; // retained: an assertion never released leaves live objects behind
};

struct Table {
    std::mutex mutex;
    std::map<IOPMAssertionID, Held> held;
    IOPMAssertionID next = 1;
    int stray = 0;
};

Table& table() {
    static Table t;
    return t;
}

// The assertion type constant. The real one is a constant string; the stand-in only ever
// compares it by identity, so an object of its own type does.
class AssertionType final : public standin::Object {
public:
    AssertionType()
        : Object(standin::registerType("IOPMAssertionType")) {}
    std::string describe() const override { return "kIOPMAssertionTypePreventUserIdleSystemSleep"; }
};

} // namespace

extern "C" {

// A constant of the framework: made once, its own reference never released.
const CFStringRef kIOPMAssertionTypePreventUserIdleSystemSleep =
    static_cast<CFStringRef>(standin::adoptConstant(new AssertionType));

IOReturn IOPMAssertionCreateWithName(CFStringRef AssertionType, IOPMAssertionLevel AssertionLevel,
                                     CFStringRef AssertionName, IOPMAssertionID* AssertionID) {
    const char* call = "IOPMAssertionCreateWithName";
    standin::object(AssertionType, call);
    standin::as<standin::Object>(AssertionName, call, CFStringGetTypeID());
    if (!AssertionID)
        standin::fail(call, "no place for the assertion's identifier");
    if (AssertionType != kIOPMAssertionTypePreventUserIdleSystemSleep ||
        (AssertionLevel != kIOPMAssertionLevelOn && AssertionLevel != kIOPMAssertionLevelOff))
        return kIOReturnBadArgument;
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    *AssertionID = t.next++;
    t.held[*AssertionID] = {static_cast<CFStringRef>(CFRetain(AssertionType)),
                            static_cast<CFStringRef>(CFRetain(AssertionName))};
    return kIOReturnSuccess;
}

IOReturn IOPMAssertionRelease(IOPMAssertionID AssertionID) {
    Held released{};
    {
        Table& t = table();
        const std::lock_guard lock(t.mutex);
        const auto found = t.held.find(AssertionID);
        if (found == t.held.end()) {
            ++t.stray;
            return kIOReturnNotFound;
        }
        released = found->second;
        t.held.erase(found);
    }
    CFRelease(released.type);
    CFRelease(released.name);
    return kIOReturnSuccess;
}

} // extern "C"

namespace standin {

std::vector<Assertion> activeAssertions() {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    std::vector<Assertion> active;
    for (const auto& [id, held] : t.held)
        active.push_back({held.type == kIOPMAssertionTypePreventUserIdleSystemSleep
                              ? QStringLiteral("PreventUserIdleSystemSleep")
                              : QStringLiteral("?"),
                          textOf(held.name)});
    return active;
}

int strayReleases() {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    return t.stray;
}

} // namespace standin
