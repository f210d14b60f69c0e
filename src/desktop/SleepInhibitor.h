#pragma once

#include <QString>

namespace pelorin::desktop {

// Keeps the machine awake: no system sleep and no idle action while held.
class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    // Holding twice keeps the first hold; `reason` is what the system shows the user.
    virtual void hold(const QString& reason) = 0;
    virtual void release() = 0;
};

class NullSleepInhibitor final : public SleepInhibitor {
public:
    void hold(const QString&) override {}
    void release() override {}
};

} // namespace pelorin::desktop
