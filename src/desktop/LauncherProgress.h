#pragma once

namespace pelorin::desktop {

// The progress bar and count badge that taskbars and docks show on the program's entry.
class LauncherProgress {
public:
    virtual ~LauncherProgress() = default;
    // `fraction` in 0…1; `count` items left (no badge when 0).
    virtual void show(double fraction, int count) = 0;
    virtual void clear() = 0;
};

class NullLauncherProgress final : public LauncherProgress {
public:
    void show(double, int) override {}
    void clear() override {}
};

} // namespace pelorin::desktop
