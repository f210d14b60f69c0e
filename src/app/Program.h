#pragma once

#include "App.h"
#include "Clock.h"
#include "ExtensionHider.h"
#include "Prompts.h"
#include "Sportscode.h"
#include "UpdateFramework.h"

#include <QQmlEngine>
#include <memory>

namespace pelorin {

// Everything the running program is made of, in the order it must be torn down: the
// simulated Sportscode outlives the model that reads it, and the engine outlives the window.
// The program, the screenshots and the benchmarks all build it the same way.
class Program {
public:
    // `sportscode` is what the model talks to; `makeController` the update framework's
    // controller (the feed from the build settings when empty).
    Program(const Clock& clock, std::unique_ptr<sim::Sportscode> sportscode,
            update::ControllerFactory makeController = {});
    // Over another accessibility backend (the desktop's bus): no simulator in this process.
    Program(const Clock& clock, std::unique_ptr<ax::Platform> platform,
            update::ControllerFactory makeController = {});
    ~Program();

    // Shows the window; false when the QML could not be loaded.
    bool show();

    // Only for a program made with the in-process simulator.
    sim::Sportscode& sportscode() { return *sportscode_; }
    PelorinApp& shell() { return *shell_; }
    QueueModel& model() { return *shell_->queue(); }
    QQuickWindow* window() const { return shell_->window(); }
    MessageBoxPrompts& prompts() { return prompts_; }

private:
    std::unique_ptr<ax::Platform> platform_;
    // The saved files' hidden-extension flag of this platform, given to the driver.
    std::unique_ptr<ExtensionFlag> flag_;
    sim::Sportscode* sportscode_ = nullptr;
    MessageBoxPrompts prompts_;
    QQmlEngine engine_;
    std::unique_ptr<PelorinApp> shell_;
};

} // namespace pelorin
