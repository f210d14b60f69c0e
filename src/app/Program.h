#pragma once

#include "App.h"
#include "Clock.h"
#include "ExtensionHider.h"
#include "FreeSpace.h"
#include "Prompts.h"
#include "UpdateFramework.h"
#include "ax/Platform.h"

#include <QQmlEngine>
#include <memory>

namespace pelorin {

// Everything the running program is made of, in the order it must be torn down: the
// accessibility backend (on Linux possibly the simulated Sportscode itself) outlives the model
// that reads it, and the engine outlives the window. The program, the screenshots and the
// benchmarks all build it the same way; whoever passes the in-process simulator keeps its own
// reference to it, so no program without one can reach one.
class Program {
public:
    // `platform` is what the model talks to; `makeController` the update framework's
    // controller (the platform's, from the build settings, when empty).
    Program(const Clock& clock, std::unique_ptr<ax::Platform> platform,
            update::ControllerFactory makeController = {});
    ~Program();

    // Shows the window; false when the QML could not be loaded.
    bool show();

    PelorinApp& shell() { return *shell_; }
    QueueModel& model() { return *shell_->queue(); }
    QQuickWindow* window() const { return shell_->window(); }
    MessageBoxPrompts& prompts() { return prompts_; }

private:
    std::unique_ptr<ax::Platform> platform_;
    // The saved files' hidden-extension flag of this platform, given to the driver.
    std::unique_ptr<ExtensionFlag> flag_;
    // The free space of this platform's volumes, read before each Download press.
    std::unique_ptr<FreeSpace> freeSpace_;
    MessageBoxPrompts prompts_;
    QQmlEngine engine_;
    std::unique_ptr<PelorinApp> shell_;
};

} // namespace pelorin
